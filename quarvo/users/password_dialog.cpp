/*
 * Asks for a new password twice and closes with OK once the two entries pass the checks in
 * confirmar. It stores nothing itself: the caller reads edNovaSenha after exec returns Accepted,
 * while the dialog still exists. The confirm action and Enter in the second field both lead to
 * confirmar, so neither way skips the checks.
 */
#include "quarvo/users/password_dialog.h"

#include "quarvo/app/context.h"
#include "widgets/button_bar.h"
#include "widgets/messages.h"
#include "widgets/window_frame.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quarvo {

TfAlteraSenhaUsuario::TfAlteraSenhaUsuario(QWidget* pai) : QDialog(pai)
{
    setWindowTitle(TituloAplicacao);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* titulo = nullptr;
    layout->addWidget(criarCabecalho(this, titulo));
    // criarCabecalho hands the label back through titulo, which is null until that call.
    titulo->setText(QStringLiteral("Senha de usuário"));
    auto* form = new QFormLayout;
    form->setContentsMargins(12, 12, 12, 12);
    edNovaSenha = new QLineEdit(this);
    edNovaSenha->setObjectName(QStringLiteral("edNovaSenha"));
    edConfirmaSenha = new QLineEdit(this);
    edConfirmaSenha->setObjectName(QStringLiteral("edConfirmaSenha"));
    for (QLineEdit* campo : {edNovaSenha, edConfirmaSenha}) {
        campo->setEchoMode(QLineEdit::Password);
        campo->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // '*'
    }
    form->addRow(QStringLiteral("Nova Senha"), edNovaSenha);
    form->addRow(QStringLiteral("Confirma"), edConfirmaSenha);
    layout->addLayout(form, 1);
    auto* barra = new BarraDeBotoes(this);
    actConfirma = new QAction(QStringLiteral("&Confima"), this);
    actCancela = new QAction(QStringLiteral("C&ancela"), this);
    barra->addAction(actConfirma);
    barra->addAction(actCancela);
    barra->confirmarComEnter(actConfirma);
    layout->addWidget(barra);
    connect(actConfirma, &QAction::triggered, this, &TfAlteraSenhaUsuario::confirmar);
    connect(edConfirmaSenha, &QLineEdit::returnPressed, this, &TfAlteraSenhaUsuario::confirmar);
    connect(actCancela, &QAction::triggered, this, &QDialog::reject);
    // The size is fixed but never below what the layout needs: a hint of 400 by 180 gives 400 by
    // 190.
    setFixedSize(QSize(360, 190).expandedTo(minimumSizeHint()));
}

void TfAlteraSenhaUsuario::confirmar()
{
    // Emptiness is tested first because two empty fields are equal and would pass the comparison
    // below.
    if (edNovaSenha->text().isEmpty()) {
        alertar(this, QStringLiteral("É preciso informar uma senha para esse usuário!"));
        edNovaSenha->setFocus();
        return;
    }
    // The comparison is exact, so "abc" and "abc " differ, as do "abc" and "ABC". Both texts are
    // kept, and the focus goes to the confirmation.
    if (edNovaSenha->text() != edConfirmaSenha->text()) {
        alertar(this, QStringLiteral("Senhas não conferem. Favor digitar novamente."));
        edConfirmaSenha->setFocus();
        return;
    }
    accept();
}

} // namespace quarvo
