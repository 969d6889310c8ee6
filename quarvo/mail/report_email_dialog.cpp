/*
 * Composes an e-mail around a report and sends it. enviarPorEmail is the way in: it makes sure
 * that settings exist, obtains the attachment and opens the dialog. Enviar joins the stored
 * settings with the fields into a MensagemEmail and hands it to ThEnviaEmail, which waits for the
 * result and shows it. The dialog stays open after sending, whether it worked or not.
 */
#include "quarvo/mail/report_email_dialog.h"

#include "core/base/errors.h"
#include "core/mail/mail_settings.h"
#include "core/session.h"
#include "quarvo/mail/mail_config_dialog.h"
#include "widgets/button_bar.h"
#include "widgets/email_sending.h"
#include "widgets/messages.h"

#include <QAction>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace quarvo {

TfEnviaEmailRelatorio::TfEnviaEmailRelatorio(const SessaoAtual& sessao, const QString& assunto, const QStringList& anexos, QWidget* pai)
    : T_FPai(sessao, pai), sessao_(sessao), anexos_(anexos)
{
    definirTitulo(QStringLiteral("Enviar email"));
    auto* form = new QFormLayout;
    edDestinatarios = new QLineEdit(this);
    edDestinatarios->setToolTip(QStringLiteral("Separe os endereços com vírgulas"));
    edAssunto = new QLineEdit(assunto, this);
    mmMensagem = new QPlainTextEdit(this);
    // Tab moves on to the next control instead of entering a tab in the message.
    mmMensagem->setTabChangesFocus(true);
    lbAnexos = new QListWidget(this);
    for (const QString& anexo : anexos)
        lbAnexos->addItem(QFileInfo(anexo).fileName());
    lbAnexos->setMaximumHeight(60);
    form->addRow(QStringLiteral("Destinatários"), edDestinatarios);
    form->addRow(QStringLiteral("Assunto do email"), edAssunto);
    form->addRow(QStringLiteral("Mensagem do email"), mmMensagem);
    form->addRow(QStringLiteral("Anexos"), lbAnexos);
    conteudo()->addLayout(form);

    actConfigurar = new QAction(QStringLiteral("C&onfigurar"), this);
    actEnviar = new QAction(QStringLiteral("&Enviar"), this);
    barraDeFerramentas()->addAction(actConfigurar);
    barraDeFerramentas()->addAction(actEnviar);
    barraDeFerramentas()->addAction(actCancelar());
    connect(actConfigurar, &QAction::triggered, this, &TfEnviaEmailRelatorio::Configurar);
    connect(actEnviar, &QAction::triggered, this, &TfEnviaEmailRelatorio::Enviar);
    connect(actCancelar(), &QAction::triggered, this, &QDialog::reject);
    resize(660, 420);
}

void TfEnviaEmailRelatorio::Configurar()
{
    TfConfigMail configuracao(sessao_, this);
    configuracao.exec();
}

void TfEnviaEmailRelatorio::Enviar()
{
    // Sending runs a nested event loop, so the actions are disabled first; otherwise a second send
    // could start inside this one.
    const QList<QAction*> botoes = {actEnviar, actCancelar(), actConfigurar};
    for (QAction* b : botoes)
        b->setEnabled(false);
    // Read at each send, so a change made through Configurar counts from the next one.
    MensagemEmail m = mensagemDaConfiguracao(lerCfgMail(sessao_.PastaSistema));
    m.destinatarios = edDestinatarios->text();
    m.assunto = edAssunto->text();
    m.corpo = mmMensagem->toPlainText().split(QLatin1Char('\n'));
    m.anexos = anexos_;
    try {
        // A typing mistake in an address is the user's to mend, not the server's.
        separarDestinatarios(m.destinatarios);
        ThEnviaEmail(m, true).enviar(this);
    } catch (const Erro& erro) {
        alertar(this, erro.mensagem());
    }
    for (QAction* b : botoes)
        b->setEnabled(true);
}

void enviarPorEmail(const SessaoAtual& sessao, QWidget* pai, const QString& assunto, const std::function<QString()>& anexo)
{
    if (!existeCfgMail(sessao.PastaSistema)) {
        TfConfigMail configuracao(sessao, pai);
        // Saving the settings for the first time does not go on to the message: the user asks for
        // the e-mail again.
        if (configuracao.exec() == QDialog::Accepted)
            informar(pai, QStringLiteral("Configurações efetuadas com sucesso!"));
        return;
    }
    // The callback runs only once settings exist, so no attachment is requested in vain. An empty
    // path means there is nothing to send, and the function ends without a message.
    const QString arquivo = anexo();
    if (arquivo.isEmpty())
        return;
    TfEnviaEmailRelatorio envio(sessao, assunto, {arquivo}, pai);
    envio.exec();
}

} // namespace quarvo
