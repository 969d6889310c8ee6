/*
 * Asks for a database server account and hands it to the code that needs one. pedirContaNaTela
 * wraps the dialog in a function, so that code can ask at the moment it needs the account, or not
 * at all. The answer is an account or an empty optional when the user cancels.
 */
#include "quarvo/users/server_account_dialog.h"

#include "quarvo/app/context.h"
#include "widgets/button_bar.h"
#include "widgets/window_frame.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quarvo {

TfContaDoServidor::TfContaDoServidor(QWidget* pai) : QDialog(pai)
{
    setWindowTitle(TituloAplicacao);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* titulo = nullptr;
    layout->addWidget(criarCabecalho(this, titulo));
    titulo->setText(QStringLiteral("Conta do servidor"));
    auto* explicacao = new QLabel(QStringLiteral("A conta com que o programa se conecta ao banco de dados não pode criar contas no servidor. "
                                                 "Informe uma conta de administrador do servidor de banco de dados: ela é usada só agora "
                                                 "e não é guardada."),
                                  this);
    explicacao->setWordWrap(true);
    explicacao->setContentsMargins(12, 12, 12, 0);
    layout->addWidget(explicacao);
    auto* form = new QFormLayout;
    form->setContentsMargins(12, 12, 12, 12);
    edUsuario = new QLineEdit(this);
    edUsuario->setObjectName(QStringLiteral("edUsuario"));
    edSenha = new QLineEdit(this);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    edSenha->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("&Usuário"), edUsuario);
    form->addRow(QStringLiteral("&Senha"), edSenha);
    layout->addLayout(form, 1);
    auto* barra = new BarraDeBotoes(this);
    actConfirma = new QAction(QStringLiteral("&Confirma"), this);
    actCancela = new QAction(QStringLiteral("C&ancela"), this);
    barra->addAction(actConfirma);
    barra->addAction(actCancela);
    barra->confirmarComEnter(actConfirma);
    layout->addWidget(barra);
    // A name made of spaces counts as missing: the dialog simply stays open. The password may be
    // left empty, since it is not tested here.
    connect(actConfirma, &QAction::triggered, this, [this] {
        if (!edUsuario->text().trimmed().isEmpty())
            accept();
    });
    // Enter in the password field triggers the action instead of calling accept, so the name test
    // above still applies.
    connect(edSenha, &QLineEdit::returnPressed, actConfirma, &QAction::trigger);
    connect(actCancela, &QAction::triggered, this, &QDialog::reject);
    setFixedSize(QSize(460, 250).expandedTo(minimumSizeHint()));
}

PedirContaDoServidor pedirContaNaTela(QWidget* pai)
{
    // Nothing is shown until the returned function is called. It holds the bare pointer pai, so
    // that widget must outlive the function.
    return [pai]() -> std::optional<ContaDoServidor> {
        TfContaDoServidor dialogo(pai);
        if (dialogo.exec() != QDialog::Accepted)
            return std::nullopt;
        // The name is trimmed, as in the test that accepted it, while the password goes out
        // exactly as typed because spaces may belong to it. Both are copied before the local
        // dialog is destroyed.
        return ContaDoServidor{dialogo.edUsuario->text().trimmed(), dialogo.edSenha->text()};
    };
}

} // namespace quarvo
