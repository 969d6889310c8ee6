// quarvo-cli configurar: creates or completes the database and writes SISTEMA.INI.
#include "cli/command_line.h"

#include "core/base/errors.h"
#include "core/config/system_ini.h"
#include "core/config/system_setup.h"
#include "core/db/connection.h"
#include "core/schema/schema_version.h"
#include "core/session.h"

#include <QCommandLineParser>

namespace quarvo {

// Does not call entrar: the database may not exist yet, so the connection data comes from the
// options and not from a signed-in session.
int configurar(const OpcoesGlobais& g, const QString&, const QStringList& argumentos)
{
    QCommandLineParser opcoes;
    // banco and usuario have no default and are empty when omitted, whereas a bare call gets
    // localhost, 3306 and mysql for the others.
    opcoes.addOptions({
        {QStringLiteral("host"), QStringLiteral("Servidor."), QStringLiteral("H"), QStringLiteral("localhost")},
        {QStringLiteral("porta"), QStringLiteral("Porta (MySQL)."), QStringLiteral("P"), QStringLiteral("3306")},
        {QStringLiteral("banco"), QStringLiteral("Nome da base de dados."), QStringLiteral("NOME")},
        {QStringLiteral("tipo"), QStringLiteral("mysql ou sqlserver."), QStringLiteral("TIPO"), QStringLiteral("mysql")},
        {QStringLiteral("usuario"), QStringLiteral("Usuário do banco."), QStringLiteral("U")},
        {QStringLiteral("mascarado"), QStringLiteral("Conexão mascarada.")},
    });
    opcoes.addHelpOption();
    // process skips the first entry as the program name, so the command name is put in front;
    // without it the first real option would be lost. It also ends the program by itself on --help
    // or an unknown option.
    opcoes.process(QStringList{QStringLiteral("configurar")} + argumentos);
    const QString tipo = opcoes.value(QStringLiteral("tipo")).toLower();
    // Only two values pass this check, which is why the choice of o.tipo below can take anything
    // but mysql as SQL Server.
    if (tipo != QLatin1String("mysql") && tipo != QLatin1String("sqlserver"))
        throw Erro(QStringLiteral("Tipo de banco inválido: %1 (use mysql ou sqlserver)").arg(tipo));

    OpcoesConfiguracao o;
    o.host = opcoes.value(QStringLiteral("host"));
    o.porta = opcoes.value(QStringLiteral("porta"));
    o.banco = opcoes.value(QStringLiteral("banco"));
    o.tipo = tipo == QLatin1String("mysql") ? TipoBanco::MySQL : TipoBanco::SqlServer;
    o.usuario = opcoes.value(QStringLiteral("usuario"));
    o.mascarado = opcoes.isSet(QStringLiteral("mascarado"));
    // The password comes from the input, which keeps it off the command line.
    o.senha = proximaLinhaDaEntrada();

    SessaoAtual sessao;
    ArquivoIni ini = abrirSistemaIni(g.pasta);
    Conexao conexao;
    ConfigurarSistema(o, conexao, ini, sessao);
    // Runs on the connection ConfigurarSistema was given, so it must come second. Its warnings are
    // printed but do not change the exit code.
    for (const QString& aviso : AtualizarVersaoBanco(conexao))
        escrever(stderr, aviso);
    escrever(stdout, QStringLiteral("Banco de dados \"%1\" configurado em %2").arg(o.banco, ini.caminho()));
    return Sucesso;
}

} // namespace quarvo
