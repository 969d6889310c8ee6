// The office's case: one day and one week checked and exported to SAP out of
// a table that holds a year of a unit (--registros N, default 100,000; run
// it with 1000000 and, on demand, 10000000), against the same period in a
// table that holds only that period. Each figure is the median of three
// runs from the same starting state; the period's verdicts, findings,
// staging rows and marks are undone between runs.
// Needs the private server: eval "$(scripts/db-start | sed 's/^/export /')"
#include "bench/private_server.h"
#include "tests/core/sap_export_fixture.h"

#include "core/consistency/consistency_check.h"
#include "core/sapexport/sap_export.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <cstdio>

using namespace quarvo;

namespace {

int Registros = 100000;
constexpr int Veiculos = 500;
constexpr int Dias = 365;
const QDate Inicio(2026, 3, 1);

struct Periodo {
    const char* nome;
    QDate de, ate;
};

QString faixa(const Periodo& p)
{
    return QStringLiteral("datahora >= '%1' and datahora < '%2'").arg(p.de.toString(Qt::ISODate), p.ate.addDays(1).toString(Qt::ISODate));
}

// The period's records back to unchecked and unexported, through the
// (idunidade, datahora) index: a scan of the whole table here would leave
// the server's cache in a state no office's check starts from.
void desfazer(Conexao& c, const Periodo& p)
{
    const QString daUnidade = QStringLiteral("idunidade = 1 and ") + faixa(p);
    c.executarDireto(QStringLiteral("delete a from tbconsistencia a join tbcoleta t on t.idcoleta = a.idcoleta where t.") + daUnidade);
    c.executarDireto(QStringLiteral("update tbcoleta set consistenciaok = null, idit = null, idft = null where ") + daUnidade);
    referencia::desfazerExportacao(c, QStringLiteral(" and ") + daUnidade);
}

struct Tempos {
    double consistencia = 0, exportacao = 0;
    int registros = 0;
};

Tempos medir(BancoDeBench& banco, const Periodo& p)
{
    QList<double> consistencias, exportacoes;
    Tempos t;
    QElapsedTimer relogio;
    for (int vez = 0; vez < 3; ++vez) {
        desfazer(banco.conexao, p);
        relogio.start();
        const QList<int> ids = registrosDoPeriodo(banco.conexao, banco.sessao, p.de, p.ate);
        ConsistirRegistros(banco.conexao, banco.sessao, ids);
        consistencias << relogio.elapsed() / 1000.0;
        t.registros = int(ids.size());
        relogio.start();
        Preparacao preparacao = PrepararExportacao(banco.conexao, banco.sessao, {true, true, true}, {p.de, p.ate, std::nullopt});
        const ResultadoExportacao r = ExportarParaSap(banco.conexao, banco.sessao, preparacao.linhas);
        exportacoes << relogio.elapsed() / 1000.0;
        if (r.desfecho != ResultadoExportacao::Concluida)
            std::fprintf(stderr, "export not committed: %s\n", qPrintable(r.mensagem));
    }
    t.consistencia = mediana(consistencias);
    t.exportacao = mediana(exportacoes);
    return t;
}

// A database holding only the period: the master data and meter changes of
// the year's database, and the period's records.
void copiarPeriodo(Conexao& c, const QString& origem, const Periodo& p)
{
    for (const char* tabela : {"tbmapa", "tbveiculo", "tbcompartimento", "tboperacao", "tbcoletor", "tbtipooleo", "tbtrocakmhora"})
        c.executarDireto(QStringLiteral("insert into %1 select * from %2.%1").arg(QString::fromLatin1(tabela), origem));
    c.executarDireto(QStringLiteral("update tbunidade set idcentro = 'C001' where idunidade = 1"));
    c.executarDireto(QStringLiteral("insert into tbcoleta select * from %1.tbcoleta where ").arg(origem) + faixa(p));
    c.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Registros = opcaoInteira(QStringLiteral("--registros"), Registros);
    if (!servidorPrivado() || Registros <= 0)
        return 2;
    QElapsedTimer geracao;
    geracao.start();
    BancoDeBench ano(QStringLiteral("bench_periodo_ano"), [](Conexao& c) { referencia::gerarExportacao(c, 42, Registros, Veiculos, Dias); });
    std::printf("table: %d records over %d vehicles and %d days (generated in %.0f s)\n", Registros, Veiculos, Dias, geracao.elapsed() / 1000.0);

    const Periodo periodos[] = {{"one day", Inicio.addDays(200), Inicio.addDays(200)}, {"one week", Inicio.addDays(210), Inicio.addDays(216)}};
    bool dentro = true;
    for (const Periodo& p : periodos) {
        BancoDeBench so(QStringLiteral("bench_periodo_so"), [&](Conexao& c) { copiarPeriodo(c, QStringLiteral("bench_periodo_ano"), p); });
        const Tempos noAno = medir(ano, p), sozinho = medir(so, p);
        const double limite = Registros >= 10000000 ? 2.0 : 1.5;
        const double razaoConsistencia = noAno.consistencia / sozinho.consistencia, razaoExportacao = noAno.exportacao / sozinho.exportacao;
        dentro = dentro && (Registros < 1000000 || (razaoConsistencia <= limite && razaoExportacao <= limite));
        std::printf("%s (%d records):\n", p.nome, noAno.registros);
        std::printf("  check,  in the year / period alone: %.3f s / %.3f s = %.2f\n", noAno.consistencia, sozinho.consistencia, razaoConsistencia);
        std::printf("  export, in the year / period alone: %.3f s / %.3f s = %.2f\n", noAno.exportacao, sozinho.exportacao, razaoExportacao);
    }
    std::printf("goal (1.5x at 1 M, 2x at 10 M): %s\n", dentro ? "met" : "NOT met");
    return dentro ? 0 : 1;
}
