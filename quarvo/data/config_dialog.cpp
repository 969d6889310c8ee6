/*
 * Collects the database server settings in a form and hands them out as one value. The constructor
 * fills the widgets with fixed starting values, and opcoes() reads them back, so it can also be
 * called once the dialog has closed. accept() runs that same opcoes() through problemaNasOpcoes,
 * so what was checked is what the caller gets.
 */
#include "quarvo/data/config_dialog.h"

#include "widgets/button_bar.h"
#include "widgets/messages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quarvo {

TfConfigSistema::TfConfigSistema(const SessaoAtual& sessao, QWidget* pai) : T_FPai(sessao, pai)
{
    definirTitulo(QStringLiteral("Configurações do sistema"));
    auto* form = new QFormLayout;
    edhost = new QLineEdit(QStringLiteral("localhost"), this);
    edbase = new QLineEdit(QStringLiteral("aponta"), this);
    cbbanco = new QComboBox(this);
    // The order counts: index 0 is read as MySQL both in opcoes() and where the port is enabled.
    cbbanco->addItems({QStringLiteral("MySQL"), QStringLiteral("SQL Server")});
    cbbanco->setCurrentIndex(1);
    Ed_Porta = new QLineEdit(QStringLiteral("3309"), this);
    // Agrees with the SQL Server entry selected above. The index signal is connected only further
    // down, so that selection does not set this state by itself.
    Ed_Porta->setEnabled(false);
    CheckBox1 = new QCheckBox(QStringLiteral("Usar conexão ao banco de dados mascarada ?"), this);
    CheckBox1->setToolTip(QStringLiteral("Para cada instalação, apenas um computador deverá comunicar com os equipamentos. "
                                         "Se tiver dúvidas sobre essa opção, deixe DESMARCADO"));
    // There is no integrated login on this system: the program always
    // signs in to the server with the account typed here.
    auto* sobreAMascarada =
        new QLabel(QStringLiteral("Desmarcada: cada usuário do programa recebe também uma conta própria no servidor, com a sua senha. "
                                  "Marcada: os usuários do programa não recebem contas no servidor. "
                                  "Nos dois casos o programa entra no servidor com a conta abaixo."),
                   this);
    // Without wrapping, the paragraph would ask for a single line much wider than the fixed 660
    // pixels.
    sobreAMascarada->setWordWrap(true);
    EdUsuario = new QLineEdit(this);
    EdSenha = new QLineEdit(this);
    EdSenha->setEchoMode(QLineEdit::Password);
    EdSenha->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // '*'
    form->addRow(QStringLiteral("Endereço IP do servidor:"), edhost);
    form->addRow(QStringLiteral("Nome da base de dados:"), edbase);
    form->addRow(QStringLiteral("Tipo de banco de dados:"), cbbanco);
    form->addRow(QStringLiteral("Porta:"), Ed_Porta);
    form->addRow(CheckBox1);
    form->addRow(sobreAMascarada);
    form->addRow(QStringLiteral("Usuario:"), EdUsuario);
    form->addRow(QStringLiteral("Senha:"), EdSenha);
    conteudo()->addLayout(form);
    // The account is kept in SISTEMA.INI, which everyone who runs the
    // program reads: its rights are every clerk's.
    avisoDaConta = new QLabel(
        QStringLiteral("Atenção: todo usuário do programa pode usar, também fora dele, os direitos desta conta no banco de dados. Informe uma conta "
                       "só com os direitos do trabalho diário; o programa pede uma conta de administrador do servidor quando for criar ou alterar "
                       "as contas dos usuários. Se esta conta puder criar contas no servidor, qualquer usuário do programa também poderá."),
        this);
    avisoDaConta->setWordWrap(true);
    conteudo()->addWidget(avisoDaConta);

    // The port can be edited for MySQL only. Disabling the field keeps its text, so opcoes() still
    // hands out 3309, or whatever was typed, with SQL Server.
    connect(cbbanco, &QComboBox::currentIndexChanged, this, [this](int i) { Ed_Porta->setEnabled(i == 0); });
    barraDeFerramentas()->addAction(actOk());
    barraDeFerramentas()->addAction(actCancelar());
    barraDeFerramentas()->confirmarComEnter(actOk());
    // accept() is virtual, so this connection reaches the override below and its check.
    connect(actOk(), &QAction::triggered, this, &QDialog::accept);
    connect(actCancelar(), &QAction::triggered, this, &QDialog::reject);
    fixarTamanho(QSize(660, 500));
}

// What can be seen wrong without the server is corrected in place.
void TfConfigSistema::accept()
{
    // Returning without the base accept() keeps the dialog open with all that was typed.
    if (const auto problema = problemaNasOpcoes(opcoes())) {
        alertar(this, problema->mensagem);
        // Two fields can receive the focus: a problem with the port goes to the port, and any
        // other goes to the user name.
        QLineEdit* campo = problema->campo == ProblemaDeConfiguracao::Campo::Porta ? Ed_Porta : EdUsuario;
        campo->setFocus(Qt::OtherFocusReason);
        campo->selectAll();
        return;
    }
    T_FPai::accept();
}

OpcoesConfiguracao TfConfigSistema::opcoes() const
{
    OpcoesConfiguracao o;
    o.host = edhost->text();
    o.banco = edbase->text();
    // Whatever is not index 0 counts as SQL Server.
    o.tipo = cbbanco->currentIndex() == 0 ? TipoBanco::MySQL : TipoBanco::SqlServer;
    o.porta = Ed_Porta->text();
    o.mascarado = CheckBox1->isChecked();
    o.usuario = EdUsuario->text();
    o.senha = EdSenha->text();
    return o;
}

} // namespace quarvo
