// quarvo-cli: the core operations of quarvo for scripts and servers.
//   quarvo-cli [--pasta DIR] [--login LOGIN] [--empresa N] [--unidade N] COMMAND [ARGS]
// Secrets are read from the first line of standard input, never from the
// command line. Prints the status lines the windows show, then the closing
// message; exits 0 on success, non-zero with the message on standard error.
#include "core/collection/workflow.h"
#include "core/consistency/consistency_check.h"
#include "core/config/system_ini.h"
#include "core/config/system_setup.h"
#include "core/db/connection.h"
#include "core/errors.h"
#include "core/sapexport/sap_export.h"
#include "core/schema/schema_version.h"
#include "core/session.h"
#include "sign_in.h"
#include "terminal_link.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <optional>

namespace {

using namespace quarvo;

void escrever(FILE* saida, const QString& texto)
{
    std::fprintf(saida, "%s\n", texto.toLocal8Bit().constData());
    std::fflush(saida);
}

// Status lines come by the hundred thousand in a large import: buffered,
// flushed with the closing message.
void escreverStatus(const QString& texto)
{
    std::fprintf(stdout, "%s\n", texto.toLocal8Bit().constData());
}

QString primeiraLinhaDaEntrada()
{
    QTextStream entrada(stdin);
    return entrada.readLine();
}

// The collection window's messages as lines of text.
class SaidaTexto : public InterfaceColeta {
public:
    void limparStatus() override {}
    void mostrarStatus(const QString& linha) override { escreverStatus(linha); }
    void informar(const QString& texto) override { escrever(stdout, texto); }
    void mostrarErro(const QString& texto) override { escrever(stderr, texto); }
    void aguardar(int ms) override { QThread::msleep(ms); }
    QString escolherArquivo() override { return {}; }
    void coletaImportada(const ResultadoImportacao& r) override
    {
        escrever(stdout, QStringLiteral("Apontamentos gravados: %1").arg(r.apontamentos));
    }
};

struct Global {
    QString pasta = QCoreApplication::applicationDirPath();
    QString login;
    std::optional<int> empresa, unidade;
};

int configurar(const Global& g, const QStringList& argumentos)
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
        throw Erro(QStringLiteral("Tipo de banco inválido: %1 (use mysql ou sqlserver)").arg(tipo));

    OpcoesConfiguracao o;
    o.host = opcoes.value(QStringLiteral("host"));
    o.porta = opcoes.value(QStringLiteral("porta"));
    o.banco = opcoes.value(QStringLiteral("banco"));
    o.tipo = tipo == QLatin1String("mysql") ? TipoBanco::MySQL : TipoBanco::SqlServer;
    o.usuario = opcoes.value(QStringLiteral("usuario"));
    o.mascarado = opcoes.isSet(QStringLiteral("mascarado"));
    o.senha = primeiraLinhaDaEntrada();

    SessaoAtual sessao;
    ArquivoIni ini = abrirSistemaIni(g.pasta);
    Conexao conexao;
    ConfigurarSistema(o, conexao, ini, sessao);
    AtualizarVersaoBanco(conexao);
    escrever(stdout, QStringLiteral("Banco de dados \"%1\" configurado em %2").arg(o.banco, ini.caminho()));
    return 0;
}

std::optional<int> portaInformada(const QStringList& argumentos)
{
    const qsizetype i = argumentos.indexOf(QStringLiteral("--porta"));
    if (i < 0)
        return std::nullopt;
    bool ok = false;
    const int porta = argumentos.value(i + 1).toInt(&ok);
    if (!ok || porta < 1)
        throw Erro(QStringLiteral("Porta inválida: %1").arg(argumentos.value(i + 1)));
    return porta;
}

void entrar(const Global& g, Conexao& conexao, SessaoAtual& sessao)
{
    if (g.login.isEmpty())
        throw Erro(QStringLiteral("Informe o usuário com --login"));
    sessao.PastaSistema = g.pasta + QLatin1Char('/');
    const ArquivoIni ini = abrirSistemaIni(g.pasta);
    entrarComoUsuario(conexao, sessao, ini, g.login, primeiraLinhaDaEntrada(), g.empresa, g.unidade);
}

QDate dataInformada(const QStringList& argumentos, const QString& opcao)
{
    const QString texto = argumentos.value(argumentos.indexOf(opcao) + 1);
    const QDate data = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    if (!argumentos.contains(opcao) || !data.isValid())
        throw Erro(QStringLiteral("Informe %1 dd/mm/aaaa").arg(opcao));
    return data;
}

// "--de dd/mm/aaaa --ate dd/mm/aaaa", both required.
std::pair<QDate, QDate> periodoInformado(const QStringList& argumentos)
{
    return {dataInformada(argumentos, QStringLiteral("--de")), dataInformada(argumentos, QStringLiteral("--ate"))};
}

int consistir(const Global& g, const QStringList& argumentos)
{
    const auto [de, ate] = periodoInformado(argumentos);
    SessaoAtual sessao;
    Conexao conexao;
    entrar(g, conexao, sessao);
    const ResultadoConsistencia r = ConsistirRegistros(conexao, sessao, registrosDoPeriodo(conexao, sessao, de, ate));
    for (const Constatacao& c : r.constatacoes)
        escreverStatus(QStringLiteral("%1: %2").arg(c.idcoleta).arg(c.texto));
    escrever(stdout, QStringLiteral("Registros consistidos: %1. Com inconsistência: %2. Sem inconsistência: %3")
                         .arg(r.registros).arg(r.reprovados).arg(r.registros - r.reprovados));
    escrever(stdout, QStringLiteral("Fim da consistência de dados."));
    return 0;
}

// Preparation, then the export of every ready row; a run that was rolled
// back exits non-zero.
int exportarSap(const Global& g, const QStringList& argumentos)
{
    const auto [de, ate] = periodoInformado(argumentos);
    SessaoAtual sessao;
    Conexao conexao;
    entrar(g, conexao, sessao);
    Preparacao preparacao = PrepararExportacao(conexao, sessao, lerPermissoesExportacao(conexao, sessao), {de, ate, std::nullopt});
    if (!preparacao.erro.isEmpty())
        throw Erro(preparacao.erro);
    escrever(stdout, preparacao.mensagem());
    const ResultadoExportacao r = ExportarParaSap(conexao, sessao, preparacao.linhas);
    for (const LinhaExportacao& l : std::as_const(preparacao.linhas))
        escreverStatus(QStringLiteral("%1 %2: %3").arg(nomeTipoExportacao(l.tipo)).arg(l.idcoleta).arg(l.status));
    if (r.desfecho != ResultadoExportacao::Concluida)
        throw Erro(r.mensagem);
    escrever(stdout, QStringLiteral("Registros exportados: %1").arg(r.exportados));
    escrever(stdout, r.mensagem);
    return 0;
}

int comColeta(const Global& g, const QString& comando, const QStringList& argumentos)
{
    SessaoAtual sessao;
    Conexao conexao;
    entrar(g, conexao, sessao);
    if (const auto porta = portaInformada(argumentos))
        sessao.PortaIButton = *porta;

    SaidaTexto saida;
    TerminalVantilink terminal([](const QString& linha) { escrever(stdout, linha); });
    FluxoColeta fluxo(conexao, sessao, terminal, saida);
    bool ok = false;
    if (comando == QLatin1String("importar")) {
        if (argumentos.isEmpty())
            throw Erro(QStringLiteral("Informe o arquivo: quarvo-cli importar ARQUIVO"));
        const QString arquivo = QDir::current().absoluteFilePath(argumentos.first());
        if (!QFile::exists(arquivo))
            throw Erro(QStringLiteral("Arquivo não encontrado: %1").arg(arquivo));
        ok = fluxo.Importar(arquivo);
    } else if (comando == QLatin1String("coletar")) {
        ok = fluxo.Coletar();
    } else {
        ok = fluxo.DataHora();
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList argumentos = app.arguments().mid(1);
    Global g;
    try {
        while (!argumentos.isEmpty() && argumentos.first().startsWith(QLatin1String("--"))) {
            const QString opcao = argumentos.takeFirst();
            const QString valor = argumentos.isEmpty() ? QString() : argumentos.takeFirst();
            bool ok = true;
            if (opcao == QLatin1String("--pasta"))
                g.pasta = QDir(valor).absolutePath();
            else if (opcao == QLatin1String("--login"))
                g.login = valor;
            else if (opcao == QLatin1String("--empresa"))
                g.empresa = valor.toInt(&ok);
            else if (opcao == QLatin1String("--unidade"))
                g.unidade = valor.toInt(&ok);
            else
                throw Erro(QStringLiteral("Opção desconhecida: %1").arg(opcao));
            if (!ok)
                throw Erro(QStringLiteral("%1 precisa de um número: %2").arg(opcao, valor));
        }
        if (argumentos.isEmpty()) {
            escrever(stderr, QStringLiteral(
                "uso: quarvo-cli [--pasta DIR] [--login LOGIN] [--empresa N] [--unidade N] COMANDO\n"
                "  configurar --host H --porta P --banco NOME --tipo mysql|sqlserver --usuario U [--mascarado]\n"
                "  importar ARQUIVO\n  coletar [--porta N]\n  datahora [--porta N]\n  consistir --de dd/mm/aaaa --ate dd/mm/aaaa\n"
                "  exportar-sap --de dd/mm/aaaa --ate dd/mm/aaaa\n"
                "A senha (do banco em configurar, do usuário nos demais) vem na primeira linha da entrada."));
            return 2;
        }
        const QString comando = argumentos.takeFirst();
        if (comando == QLatin1String("configurar"))
            return configurar(g, argumentos);
        if (comando == QLatin1String("importar") || comando == QLatin1String("coletar") || comando == QLatin1String("datahora"))
            return comColeta(g, comando, argumentos);
        if (comando == QLatin1String("consistir"))
            return consistir(g, argumentos);
        if (comando == QLatin1String("exportar-sap"))
            return exportarSap(g, argumentos);
        escrever(stderr, QStringLiteral("Comando desconhecido: %1").arg(comando));
        return 2;
    } catch (const Erro& erro) {
        escrever(stderr, erro.mensagem());
        return 1;
    }
}
