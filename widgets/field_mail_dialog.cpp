/*
 * Edits the mail settings of one settings file in a form. The constructor builds the controls,
 * then fills them from the file once; saving gathers them into a single structure, checks the
 * sender address and writes. The dialog closes as accepted only after a write that raised no Erro,
 * so the caller can tell a save from a plain close.
 */
#include "widgets/field_mail_dialog.h"

#include "core/base/errors.h"
#include "core/mail/mail_settings.h"
#include "core/mail/smtp_sender.h"
#include "widgets/button_bar.h"
#include "widgets/messages.h"
#include "widgets/window_frame.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace quarvo {

// The settings file is held by reference, so it must outlive the dialog.
TfConfigEmail::TfConfigEmail(ArquivoIni& ini, const QString& tituloDoPrograma, QWidget* pai) : QDialog(pai), ini_(ini)
{
    setWindowTitle(tituloDoPrograma);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The header function creates the label and hands it back through this reference, so the title
    // can be set only after that call.
    QLabel* titulo = nullptr;
    layout->addWidget(criarCabecalho(this, titulo));
    titulo->setText(QStringLiteral("Configurar servidor de email"));

    auto* form = new QFormLayout;
    form->setContentsMargins(10, 10, 10, 10);
    edServidor = new QLineEdit(this);
    edUsuario = new QLineEdit(this);
    edSenha = new QLineEdit(this);
    edSenha->setEchoMode(QLineEdit::Password);
    edSenha->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // '*'
    edEmail = new QLineEdit(this);
    edNome = new QLineEdit(this);
    mmPara = new QPlainTextEdit(this);
    // Tab moves on to the check boxes here, where a plain text box would insert a tab character.
    mmPara->setTabChangesFocus(true);
    ckAutenticar = new QCheckBox(QStringLiteral("Autenticar"), this);
    ckVerificarCertificado = new QCheckBox(QStringLiteral("Verificar o certificado do servidor"), this);
    ckPermitirSemTls = new QCheckBox(QStringLiteral("Permitir autenticação sem criptografia"), this);
    form->addRow(QStringLiteral("Servidor"), edServidor);
    form->addRow(QStringLiteral("Usuário"), edUsuario);
    form->addRow(QStringLiteral("Senha"), edSenha);
    form->addRow(QStringLiteral("Email"), edEmail);
    form->addRow(QStringLiteral("Nome"), edNome);
    form->addRow(QStringLiteral("Para"), mmPara);
    form->addRow(ckAutenticar);
    form->addRow(ckVerificarCertificado);
    form->addRow(ckPermitirSemTls);
    // The stretch gives spare height to the form, while the header and the button bar keep theirs.
    layout->addLayout(form, 1);

    auto* barra = new BarraDeBotoes(this);
    actGravar = new QAction(QStringLiteral("&Gravar"), this);
    actFechar = new QAction(QStringLiteral("&Fechar"), this);
    barra->addAction(actGravar);
    barra->addAction(actFechar);
    layout->addWidget(barra);
    connect(actGravar, &QAction::triggered, this, &TfConfigEmail::gravar);
    // Rejecting writes nothing, so the file keeps the values it had.
    connect(actFechar, &QAction::triggered, this, &QDialog::reject);

    // Read after the controls exist, since the values go straight into them. Changes made to the
    // file while the dialog is open do not show.
    const ConfiguracaoEmailCampo c = lerMailDoCampo(ini_);
    edServidor->setText(c.servidor);
    edUsuario->setText(c.usuario);
    edSenha->setText(c.senha);
    edEmail->setText(c.email);
    edNome->setText(c.nome);
    mmPara->setPlainText(c.para);
    ckAutenticar->setChecked(c.autenticar);
    ckVerificarCertificado->setChecked(c.verificarCertificado);
    ckPermitirSemTls->setChecked(c.permitirSemTls);
    resize(480, 420);
}

void TfConfigEmail::gravar()
{
    // The values go in by position, in the order of the structure's fields. Neighbours share a
    // type, so a swapped pair would still compile and save the wrong setting.
    const ConfiguracaoEmailCampo c{edServidor->text(),
                                   edUsuario->text(),
                                   edSenha->text(),
                                   edEmail->text(),
                                   edNome->text(),
                                   mmPara->toPlainText(),
                                   ckAutenticar->isChecked(),
                                   ckVerificarCertificado->isChecked(),
                                   ckPermitirSemTls->isChecked()};
    try {
        // The check comes before the write: when it throws, gravarMailDoCampo is not reached and
        // the stored settings stay as they were.
        exigirRemetenteValido(c.email);
        gravarMailDoCampo(ini_, c);
    } catch (const Erro& erro) {
        mostrarErro(this, QStringLiteral("Não foi possível gravar as configurações de email.\n\n") + erro.mensagem());
        // Leaving without accept() keeps the dialog open with what was typed, ready to correct.
        return;
    }
    accept();
}

} // namespace quarvo
