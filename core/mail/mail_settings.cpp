/*
 * Moves two sets of sender settings between INI files and structs: the desktop's, in section
 * CONFIG of its own file, and the field program's, in section MAIL of a file the caller has
 * opened. Both use the same helpers for texts and flags, and each reader must use the same keys as
 * its writer. The desktop set can then be turned into a message ready for its recipients and
 * content.
 */
#include "core/mail/mail_settings.h"

#include "core/base/ini_file.h"
#include "core/base/text/base64.h"

#include <QDir>
#include <QFile>

namespace quarvo {

namespace {

const QString Config = QStringLiteral("CONFIG");
const QString Mail = QStringLiteral("MAIL");

ArquivoIni cfgMail(const QString& pasta)
{
    return ArquivoIni(QDir(pasta).filePath(ArquivoCfgMail), true);
}

QString lido(const ArquivoIni& ini, const QString& secao, const char* chave)
{
    return DecodificarBase64(ini.lerTexto(secao, QString::fromLatin1(chave)));
}

// Counterpart of lido(): a text key written through one has to be read through the other.
QPair<QString, QString> codificado(const char* chave, const QString& valor)
{
    return {QString::fromLatin1(chave), CodificarBase64(valor)};
}

// Flags stay outside the Base64 coding, because lerBooleano reads them directly.
QPair<QString, QString> marcado(const char* chave, bool valor)
{
    return {QString::fromLatin1(chave), valor ? QStringLiteral("1") : QStringLiteral("0")};
}

} // namespace

bool existeCfgMail(const QString& pasta)
{
    return QFile::exists(QDir(pasta).filePath(ArquivoCfgMail));
}

ConfiguracaoEmail lerCfgMail(const QString& pasta)
{
    const ArquivoIni ini = cfgMail(pasta);
    ConfiguracaoEmail c;
    c.nomeAmigavel = lido(ini, Config, "NOMEAMIGAVEL");
    c.email = lido(ini, Config, "EMAIL");
    c.servidor = lido(ini, Config, "SERVSMTP");
    c.usuario = lido(ini, Config, "USER");
    c.senha = lido(ini, Config, "PASSWORD");
    c.autenticar = ini.lerBooleano(Config, QStringLiteral("AUTH"), false);
    // A file without these two keys gets the strict choice: certificate checked, no login in
    // clear.
    c.verificarCertificado = ini.lerBooleano(Config, QStringLiteral("VERIFICARCERT"), true);
    c.permitirSemTls = ini.lerBooleano(Config, QStringLiteral("PERMITIRSEMTLS"), false);
    return c;
}

void gravarCfgMail(const QString& pasta, const ConfiguracaoEmail& c)
{
    // Comes before any writing, so an invalid or empty sender throws and leaves the stored
    // settings as they were.
    exigirRemetenteValido(c.email);
    ArquivoIni ini = cfgMail(pasta);
    ini.gravarVarios(Config,
                     {codificado("NOMEAMIGAVEL", c.nomeAmigavel), codificado("EMAIL", c.email), codificado("SERVSMTP", c.servidor),
                      codificado("USER", c.usuario), codificado("PASSWORD", c.senha), marcado("AUTH", c.autenticar),
                      marcado("VERIFICARCERT", c.verificarCertificado), marcado("PERMITIRSEMTLS", c.permitirSemTls)});
}

MensagemEmail mensagemDaConfiguracao(const ConfiguracaoEmail& c)
{
    // Nothing is checked here: settings read from a missing file give an empty sender, which
    // EnviarEmail refuses.
    MensagemEmail m;
    m.servidor = c.servidor;
    m.usuario = c.usuario;
    m.senha = c.senha;
    m.autenticar = c.autenticar;
    m.verificarCertificado = c.verificarCertificado;
    m.permitirSemTls = c.permitirSemTls;
    m.nomeRemetente = c.nomeAmigavel;
    m.emailRemetente = c.email;
    return m;
}

ConfiguracaoEmailCampo lerMailDoCampo(const ArquivoIni& ini)
{
    // The key names differ from the desktop's (HOST for SERVSMTP, SENHA for PASSWORD), so the two
    // sections are not interchangeable.
    ConfiguracaoEmailCampo c;
    c.servidor = lido(ini, Mail, "HOST");
    c.usuario = lido(ini, Mail, "USUARIO");
    c.senha = lido(ini, Mail, "SENHA");
    c.email = lido(ini, Mail, "EMAIL");
    c.nome = lido(ini, Mail, "NOME");
    c.para = lido(ini, Mail, "PARA");
    c.autenticar = ini.lerBooleano(Mail, QStringLiteral("AUTH"), false);
    c.verificarCertificado = ini.lerBooleano(Mail, QStringLiteral("VERIFICARCERT"), true);
    c.permitirSemTls = ini.lerBooleano(Mail, QStringLiteral("PERMITIRSEMTLS"), false);
    return c;
}

void gravarMailDoCampo(ArquivoIni& ini, const ConfiguracaoEmailCampo& c)
{
    // The recipients in para may span several lines; the Base64 coding keeps those line breaks
    // from reaching the INI file as they are.
    ini.gravarVarios(Mail,
                     {codificado("HOST", c.servidor), codificado("USUARIO", c.usuario), codificado("SENHA", c.senha), codificado("EMAIL", c.email),
                      codificado("NOME", c.nome), codificado("PARA", c.para), marcado("AUTH", c.autenticar),
                      marcado("VERIFICARCERT", c.verificarCertificado), marcado("PERMITIRSEMTLS", c.permitirSemTls)});
}

} // namespace quarvo
