/*
 * Translates between the keys of an INI file and typed settings. The BANCO section is read into a
 * ConfiguracaoBanco, which then serves to open a connection, to be written back or to fill the
 * session; the CONFIG settings are read and written one at a time. Each function works on the
 * ArquivoIni it is given, and nothing is remembered between calls.
 */
#include "core/config/system_ini.h"

#include "core/base/errors.h"
#include "core/base/text/base64.h"
#include "core/base/text/numbers.h"
#include "core/session.h"

namespace quarvo {

namespace {
const QString Banco = QStringLiteral("BANCO");
const QString Config = QStringLiteral("CONFIG");
} // namespace

ArquivoIni abrirSistemaIni(const QString& pastaSistema)
{
    return ArquivoIni(arquivoNaPasta(pastaSistema, QStringLiteral("SISTEMA.INI")), true);
}

ParametrosConexao ConfiguracaoBanco::parametros() const
{
    // Matched by position, so the order must follow ParametrosConexao. Several neighbours are
    // texts, and swapping two of them would still compile.
    return {tipo, host, porta, banco, usuario, senha, tempoLimite, sslCa, sslCert, sslKey};
}

ConfiguracaoBanco lerConfiguracaoBanco(const ArquivoIni& ini)
{
    ConfiguracaoBanco c;
    c.host = ini.lerTexto(Banco, QStringLiteral("HostName"), QStringLiteral("localhost"));
    c.banco = ini.lerTexto(Banco, QStringLiteral("database"));
    // Only 1 selects SQL Server; a missing key or any other number gives MySQL.
    c.tipo = ini.lerInteiro(Banco, QStringLiteral("QUALBANCO"), 0) == 1 ? TipoBanco::SqlServer : TipoBanco::MySQL;
    c.mascarado = ini.lerBooleano(Banco, QStringLiteral("mascarado"), false);
    c.usuario = DecodificarBase64(ini.lerTexto(Banco, QStringLiteral("User")));
    c.senha = DecodificarBase64(ini.lerTexto(Banco, QStringLiteral("Senha")));
    c.porta = ini.lerInteiro(Banco, QStringLiteral("PORTA"), 3306);
    c.tempoLimite = ini.lerInteiro(Banco, QStringLiteral("TIMEOUT"), 300);
    c.sslCa = ini.lerTexto(Banco, QStringLiteral("SSL_CA"));
    c.sslCert = ini.lerTexto(Banco, QStringLiteral("SSL_CERT"));
    c.sslKey = ini.lerTexto(Banco, QStringLiteral("SSL_KEY"));
    return c;
}

// TIMEOUT and the SSL keys are not among those written, so a change to them in the structure does
// not reach the file. The type is stored as its enum number and read back by comparing with 1,
// which makes the enumerators' values part of the file format. Some names differ in case from
// those read, such as hostname and HostName, so the round trip depends on a lookup that ignores
// case.
void gravarConfiguracaoBanco(ArquivoIni& ini, const ConfiguracaoBanco& c)
{
    ini.gravarVarios(Banco,
                     {
                         {QStringLiteral("database"), c.banco},
                         {QStringLiteral("PORTA"), QString::number(c.porta)},
                         {QStringLiteral("hostname"), c.host},
                         {QStringLiteral("qualbanco"), QString::number(int(c.tipo))},
                         {QStringLiteral("user"), CodificarBase64(c.usuario)},
                         {QStringLiteral("senha"), CodificarBase64(c.senha)},
                         {QStringLiteral("mascarado"), c.mascarado ? QStringLiteral("1") : QStringLiteral("0")},
                     });
}

// The time limit and the TLS files are not copied; they travel only through parametros.
void copiarParaSessao(const ConfiguracaoBanco& c, SessaoAtual& sessao)
{
    sessao.Host = c.host;
    sessao.Banco = c.banco;
    sessao.Porta = c.porta;
    sessao.QualBanco = c.tipo;
    sessao.ConexaoMascarada = c.mascarado;
    sessao.UsuarioBanco = c.usuario;
    sessao.SenhaBanco = c.senha;
}

int lerPortaIButton(const ArquivoIni& ini)
{
    return ini.lerInteiro(Config, QStringLiteral("PORTAIBUTTON"), 1);
}

void gravarPortaIButton(ArquivoIni& ini, int porta)
{
    ini.gravarInteiro(Config, QStringLiteral("PORTAIBUTTON"), porta);
}

QString lerServidorOw(const ArquivoIni& ini)
{
    // Trimmed before the test, so a key holding only blanks counts as missing.
    const QString servidor = ini.lerTexto(Config, QStringLiteral("OWSERVER")).trimmed();
    return servidor.isEmpty() ? QStringLiteral("127.0.0.1:4304") : servidor;
}

void gravarServidorOw(ArquivoIni& ini, const QString& servidor)
{
    const QString texto = servidor.trimmed();
    if (!texto.isEmpty()) {
        // The last colon divides host from port, so a host may itself contain colons: "::1:4304"
        // gives "::1" and 4304. A lone "4304" has no part before a colon, leaves the host empty
        // and is refused.
        const QString host = texto.section(QLatin1Char(':'), 0, -2);
        const std::optional<qint64> porta = inteiro(texto.section(QLatin1Char(':'), -1));
        if (host.isEmpty() || host.contains(QLatin1Char(' ')) || !porta || *porta < 1 || *porta > 65535)
            throw Erro(QStringLiteral("O endereço do leitor (owserver) deve ser servidor:porta, por exemplo 127.0.0.1:4304."));
    }
    ini.gravarTexto(Config, QStringLiteral("OWSERVER"), texto);
}

QString lerSenhaInicialAdministrador(const ArquivoIni& ini)
{
    return ini.lerTexto(Config, QStringLiteral("SENHAINICIAL"), QStringLiteral("BORLAVEX"));
}

} // namespace quarvo
