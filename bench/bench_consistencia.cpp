// The consistency engine on 100,000 records over 500 vehicles, against the
// plain per-record implementation of the same rules on a 2,000-record slice,
// with the slice's results compared between the two.
// Needs the private server: eval "$(scripts/db-start | sed 's/^/export /')"
#include "tests/core/consistency_reference.h"
#include "bench/private_server.h"

#include "core/consistency/consistency_check.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

using namespace quarvo;

namespace {

constexpr int Registros = 100000;
constexpr int Veiculos = 500;
constexpr int Fatia = 2000; // the per-record run is slow: a slice, scaled

void inserirEmLotes(Conexao& c, const QString& inicio, int colunas, const QVariantList& valores)
{
    const QString linha = QLatin1Char('(') + QStringList(colunas, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    const qsizetype porLote = 1000 * colunas;
    for (qsizetype i = 0; i < valores.size(); i += porLote) {
        const QVariantList parte = valores.mid(i, porLote);
        QSqlQuery q = c.preparar(inicio + QStringList(parte.size() / colunas, linha).join(QLatin1Char(',')));
        c.executarPreparada(q, parte);
    }
}

// The same data for the same seed: shift starts and ends, fuellings and
// production over 500 vehicles, with meter changes and missing references.
void gerar(Conexao& c)
{
    QRandomGenerator rng(42);
    c.executarDireto(QStringLiteral("insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (1, 'I', 'IT', 1), (2, 'F', 'FT', 1), (3, 'P', 'PR', 1), (4, 'A', 'AB', 1)"));
    c.executarDireto(QStringLiteral("insert into tbcompartimento (idcompartimento, nomecompartimento, idunidade, capacidade) values (1, 'T', 1, '300')"));
    c.executarDireto(QStringLiteral("insert into tbapontador (idapontador, nome, tipo, idunidade) values ('A1', 'A', 'APONTADOR', 1)"));
    c.executarDireto(QStringLiteral("insert into tboperacao (idoperacao, descricao, idunidade) values (1, 'O', 1)"));
    c.executarDireto(QStringLiteral("insert into tbresponsavel (idcoletor, idapontador) values (10, 'A1')"));
    QVariantList veiculos, trocas, coletas;
    for (int v = 0; v < Veiculos; ++v)
        veiculos << QStringLiteral("V%1").arg(v) << QStringLiteral("EP") << 1;
    inserirEmLotes(c, QStringLiteral("insert into tbveiculo (idveiculo, formapropriedade, idunidade) values "), 3, veiculos);
    for (int t = 0; t < 1000; ++t)
        trocas << QStringLiteral("V%1").arg(rng.bounded(Veiculos)) << QDateTime(QDate(2026, 3, 1).addDays(rng.bounded(90)), QTime(0, 0))
               << int(rng.bounded(100000)) << int(rng.bounded(100000));
    inserirEmLotes(c, QStringLiteral("insert into tbtrocakmhora (idveiculo, datatroca, valoranterior, novovalor) values "), 4, trocas);
    // Each vehicle works shifts in turn: start, some work, end; readings grow.
    QVector<int> km(Veiculos, 1000);
    QVector<QDateTime> relogio(Veiculos, QDateTime(QDate(2026, 3, 1), QTime(6, 0)));
    for (int i = 0; i < Registros; ++i) {
        const int v = int(rng.bounded(Veiculos));
        const int passo = i / Veiculos % 4; // start, production, fuelling, end
        const int mapa = passo == 0 ? 1 : passo == 1 ? 3 : passo == 2 ? 4 : 2;
        relogio[v] = relogio[v].addSecs(60 * (30 + int(rng.bounded(240))));
        km[v] += int(rng.bounded(120)) - (rng.bounded(50) == 0 ? 200 : 0);
        coletas << mapa << (mapa == 1 ? "IT" : mapa == 2 ? "FT" : mapa == 4 ? "AB" : "PR") << QStringLiteral("V%1").arg(v)
                << relogio[v] << QString::number(km[v]) << QString::number(rng.bounded(350)) << (mapa == 4 ? 1 : 0)
                << (rng.bounded(20) == 0 ? QVariant() : QVariant(QStringLiteral("DR"))) << QStringLiteral("A1") << 10 << 1 << QStringLiteral("N") << 1;
    }
    inserirEmLotes(c, QStringLiteral("insert into tbcoleta (idmapa, tipocoleta, idveiculo, datahora, hodometro, quantidade, idcompartimento, "
                                     "codarg, idapontador, idcoletor, idoperacao, aprovado, idunidade) values "),
                   13, coletas);
    c.commit();
}


} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!servidorPrivado())
        return 2;
    BancoDeBench inteiro(QStringLiteral("bench_consistencia_motor"), gerar), fatiaMotor(QStringLiteral("bench_consistencia_fatia"), gerar),
        fatiaReferencia(QStringLiteral("bench_consistencia_ref"), gerar);
    const QList<int> ids = registrosDoPeriodo(inteiro.conexao, inteiro.sessao, QDate(2026, 1, 1), QDate(2027, 12, 31));

    QElapsedTimer t;
    t.start();
    const ResultadoConsistencia r = ConsistirRegistros(inteiro.conexao, inteiro.sessao, ids);
    const double segundosMotor = t.elapsed() / 1000.0;

    const QList<int> fatia = ids.mid(0, Fatia);
    t.start();
    referencia::PorRegistro(fatiaReferencia.conexao, 1).consistir(fatia);
    const double segundosReferencia = t.elapsed() / 1000.0;
    ConsistirRegistros(fatiaMotor.conexao, fatiaMotor.sessao, fatia);
    const bool iguais = referencia::estado(fatiaMotor.conexao) == referencia::estado(fatiaReferencia.conexao);

    const double porSegundoMotor = r.registros / segundosMotor, porSegundoReferencia = fatia.size() / segundosReferencia;
    std::printf("records checked by the engine:   %d (%d with findings, %lld findings)\n", r.registros, r.reprovados,
                static_cast<long long>(r.constatacoes.size()));
    std::printf("engine:                          %.2f s (%.0f records/s)\n", segundosMotor, porSegundoMotor);
    std::printf("per record, %d-record slice:  %.2f s (%.0f records/s)\n", int(fatia.size()), segundosReferencia, porSegundoReferencia);
    std::printf("speed-up:                        %.1f x\n", porSegundoMotor / porSegundoReferencia);
    std::printf("slice results identical:         %s\n", iguais ? "yes" : "NO");
    return iguais ? 0 : 1;
}
