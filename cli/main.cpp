// quarvo-cli: the core operations of quarvo for scripts and servers.
// quarvo-cli [--pasta DIR] COMMAND [ARGS]; secrets are read from the first
// line of standard input, never from the command line.
#include "core/config/system_ini.h"
#include "core/config/system_setup.h"
#include "core/db/connection.h"
#include "core/errors.h"
#include "core/schema/schema_version.h"
#include "core/session.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

namespace {

void escrever(FILE* saida, const QString& texto)
{
    std::fprintf(saida, "%s\n", texto.toLocal8Bit().constData());
    std::fflush(saida);
}

QString primeiraLinhaDaEntrada()
{
    QTextStream entrada(stdin);
    return entrada.readLine();
}

int configurar(const QString& pasta, const QStringList& argumentos)
{
    QCommandLineParser opcoes;
    opcoes.addOptions({
        {QStringLiteral("host"), QStringLiteral("Servidor."), QStringLiteral("H"), QStringLiteral("localhost")},
        {QStringLiteral("porta"), QStringLiteral("Porta (MySQL)."), QStringLiteral("P"), QStringLiteral("3306")},
        {QStringLiteral("banco"), QStringLiteral("Nome da base de dados."), QStringLiteral("NOME")},
        {QStringLiteral("tipo"), QStringLiteral("mysql ou sqlserver."), QStringLiteral("TIPO"), QStringLiteral("mysql")},
        {QStringLiteral("usuario"), QStringLiteral("Usuário do banco."), QStringLiteral("U")},
        {QStringLiteral("mascarado"), QStringLiteral("Conexão mascarada.")},
    });
    opcoes.process(QStringList{QStringLiteral("configurar")} + argumentos);
    const QString tipo = opcoes.value(QStringLiteral("tipo")).toLower();
    if (tipo != QLatin1String("mysql") && tipo != QLatin1String("sqlserver"))
        throw quarvo::Erro(QStringLiteral("Tipo de banco inválido: %1 (use mysql ou sqlserver)").arg(tipo));

    quarvo::OpcoesConfiguracao o;
    o.host = opcoes.value(QStringLiteral("host"));
    o.porta = opcoes.value(QStringLiteral("porta"));
    o.banco = opcoes.value(QStringLiteral("banco"));
    o.tipo = tipo == QLatin1String("mysql") ? quarvo::TipoBanco::MySQL : quarvo::TipoBanco::SqlServer;
    o.usuario = opcoes.value(QStringLiteral("usuario"));
    o.mascarado = opcoes.isSet(QStringLiteral("mascarado"));
    o.senha = primeiraLinhaDaEntrada();

    quarvo::SessaoAtual sessao;
    quarvo::ArquivoIni ini = quarvo::abrirSistemaIni(pasta);
    quarvo::Conexao conexao;
    quarvo::ConfigurarSistema(o, conexao, ini, sessao);
    quarvo::AtualizarVersaoBanco(conexao);
    escrever(stdout, QStringLiteral("Banco de dados \"%1\" configurado em %2").arg(o.banco, ini.caminho()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList argumentos = app.arguments().mid(1);
    QString pasta = QCoreApplication::applicationDirPath();
    if (argumentos.size() >= 2 && argumentos.first() == QLatin1String("--pasta")) {
        pasta = argumentos[1];
        argumentos = argumentos.mid(2);
    }
    if (argumentos.isEmpty()) {
        escrever(stderr, QStringLiteral("uso: quarvo-cli [--pasta DIR] configurar --host H --porta P --banco NOME "
                                        "--tipo mysql|sqlserver --usuario U [--mascarado]  (senha na primeira linha da entrada)"));
        return 2;
    }
    const QString comando = argumentos.takeFirst();
    try {
        if (comando == QLatin1String("configurar"))
            return configurar(QDir(pasta).absolutePath(), argumentos);
        escrever(stderr, QStringLiteral("Comando desconhecido: %1").arg(comando));
        return 2;
    } catch (const quarvo::Erro& erro) {
        escrever(stderr, erro.mensagem());
        return 1;
    }
}
