/*
 * Shows the stored mail settings for editing and writes them back. The constructor builds three
 * groups of fields and then fills them from the file in the system folder. gravar does the
 * reverse, from the fields to the file, and accepts the dialog only after the write succeeds, so a
 * caller can take Accepted to mean that the settings were written.
 */
#include "quarvo/mail/mail_config_dialog.h"

#include "core/base/errors.h"
#include "core/mail/mail_settings.h"
#include "core/session.h"
#include "widgets/button_bar.h"
#include "widgets/messages.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quarvo {

namespace {

// Adds a labelled field to the form and returns it for the caller to keep. The group box given as
// parent owns the field and deletes it.
QLineEdit* campo(QFormLayout* form, QWidget* pai, const char* rotulo)
{
    auto* edit = new QLineEdit(pai);
    // The labels are narrow literals with accents, such as "Usuário:", so they are decoded as
    // UTF-8.
    form->addRow(QString::fromUtf8(rotulo), edit);
    return edit;
}

} // namespace

TfConfigMail::TfConfigMail(const SessaoAtual& sessao, QWidget* pai) : T_FPai(sessao, pai), pasta_(sessao.PastaSistema)
{
    definirTitulo(QStringLiteral("Configurações de envio de email"));
    auto* usuario = new QGroupBox(QStringLiteral("Informações sobre o usuário"), this);
    auto* formUsuario = new QFormLayout(usuario);
    edNome = campo(formUsuario, usuario, "Nome:");
    edEmail = campo(formUsuario, usuario, "Email:");
    auto* servidor = new QGroupBox(QStringLiteral("Informações sobre o servidor"), this);
    auto* formServidor = new QFormLayout(servidor);
    edSmtp = campo(formServidor, servidor, "Emails de saída (SMTP):");
    auto* conta = new QGroupBox(QStringLiteral("Dados da conta de emails"), this);
    auto* formConta = new QFormLayout(conta);
    edUsuario = campo(formConta, conta, "Usuário:");
    edSenha = campo(formConta, conta, "Senha:");
    edSenha->setEchoMode(QLineEdit::Password);
    edSenha->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // '*'
    ckAutenticacao = new QCheckBox(QStringLiteral("Meu servidor requer autenticação"), conta);
    formConta->addRow(ckAutenticacao);
    ckVerificarCertificado = new QCheckBox(QStringLiteral("Verificar o certificado do servidor"), conta);
    formConta->addRow(ckVerificarCertificado);
    ckPermitirSemTls = new QCheckBox(QStringLiteral("Permitir autenticação sem criptografia"), conta);
    formConta->addRow(ckPermitirSemTls);
    for (QGroupBox* grupo : {usuario, servidor, conta})
        conteudo()->addWidget(grupo);

    // Read only once the controls exist, since the values go straight into them.
    const ConfiguracaoEmail c = lerCfgMail(pasta_);
    edNome->setText(c.nomeAmigavel);
    edEmail->setText(c.email);
    edSmtp->setText(c.servidor);
    edUsuario->setText(c.usuario);
    edSenha->setText(c.senha);
    ckAutenticacao->setChecked(c.autenticar);
    ckVerificarCertificado->setChecked(c.verificarCertificado);
    ckPermitirSemTls->setChecked(c.permitirSemTls);

    actOk()->setText(QStringLiteral("&OK"));
    barraDeFerramentas()->addAction(actOk());
    barraDeFerramentas()->addAction(actCancelar());
    connect(actOk(), &QAction::triggered, this, &TfConfigMail::gravar);
    connect(actCancelar(), &QAction::triggered, this, &QDialog::reject);
    fixarTamanho(QSize(660, 400));
}

void TfConfigMail::gravar()
{
    // Starts from what is stored now instead of an empty structure, so a setting without a control
    // here is written back as it was read. A new control needs a line here and another in the
    // constructor.
    ConfiguracaoEmail c = lerCfgMail(pasta_);
    c.nomeAmigavel = edNome->text();
    c.email = edEmail->text();
    c.servidor = edSmtp->text();
    c.usuario = edUsuario->text();
    c.senha = edSenha->text();
    c.autenticar = ckAutenticacao->isChecked();
    c.verificarCertificado = ckVerificarCertificado->isChecked();
    c.permitirSemTls = ckPermitirSemTls->isChecked();
    try {
        gravarCfgMail(pasta_, c);
    } catch (const Erro& erro) {
        // The dialog stays open with what was typed, so the user can try again or cancel.
        mostrarErro(this, QStringLiteral("Não foi possível gravar as configurações de email.\n\n") + erro.mensagem());
        return;
    }
    accept();
}

} // namespace quarvo
