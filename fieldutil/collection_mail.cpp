/*
 * Turns the mail settings and a list of file paths into a message with a fixed subject and body;
 * it neither opens the files nor sends anything.
 */
#include "fieldutil/collection_mail.h"

#include "core/mail/mail_settings.h"

namespace fieldcol {

quarvo::MensagemEmail mensagemDasColetas(const quarvo::ConfiguracaoEmailCampo& c, const QStringList& arquivos)
{
    quarvo::MensagemEmail m;
    m.servidor = c.servidor;
    m.usuario = c.usuario;
    m.senha = c.senha;
    m.autenticar = c.autenticar;
    // The certificate and TLS choices pass through unchanged, so the settings alone decide them.
    m.verificarCertificado = c.verificarCertificado;
    m.permitirSemTls = c.permitirSemTls;
    m.nomeRemetente = c.nome;
    m.emailRemetente = c.email;
    m.destinatarios = c.para;
    m.assunto = QStringLiteral("Arquivos de coleta de apontamento");
    m.corpo = {QStringLiteral("Enviando arquivos de coleta do sistema de apontamento")};
    m.anexos = arquivos;
    return m;
}

} // namespace fieldcol
