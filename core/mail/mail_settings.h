#pragma once

#include "core/mail/smtp_sender.h"

#include <QString>

namespace quarvo {

class ArquivoIni;

// The desktop program's sender settings, kept in "cfgmail.cfg" of the
// program folder: texts Base64-encoded, the flags as 1 or 0.
struct ConfiguracaoEmail {
    QString nomeAmigavel;
    QString email;
    QString servidor; // host, or host:port
    QString usuario;
    QString senha;
    bool autenticar = false;
    // VERIFICARCERT (default 1): 0 accepts an office server's self-signed
    // certificate.
    bool verificarCertificado = true;
    // PERMITIRSEMTLS (default 0): 1 sends the login in clear to a server
    // without STARTTLS.
    bool permitirSemTls = false;
};

inline const QString ArquivoCfgMail = QStringLiteral("cfgmail.cfg");

bool existeCfgMail(const QString& pasta);
// A missing file reads as empty values, authentication off.
ConfiguracaoEmail lerCfgMail(const QString& pasta);
// Writes every value above (owner-only file). Throws Erro with the reason
// when the file cannot be written.
void gravarCfgMail(const QString& pasta, const ConfiguracaoEmail& configuracao);

// A message through the configured sender: server, login and sender filled
// in; recipients, subject, body and attachments are the caller's.
MensagemEmail mensagemDaConfiguracao(const ConfiguracaoEmail& configuracao);

// The field program's sender settings, section MAIL of its settings file.
struct ConfiguracaoEmailCampo {
    QString servidor;
    QString usuario;
    QString senha;
    QString email;
    QString nome;
    QString para; // several lines, one recipient or more each
    bool autenticar = false;
    bool verificarCertificado = true; // VERIFICARCERT, as in cfgmail.cfg
    bool permitirSemTls = false; // PERMITIRSEMTLS, as in cfgmail.cfg
};

ConfiguracaoEmailCampo lerMailDoCampo(const ArquivoIni& ini);
void gravarMailDoCampo(ArquivoIni& ini, const ConfiguracaoEmailCampo& configuracao);

} // namespace quarvo
