// The consistency engine on 100,000 records over 500 vehicles (or
// --registros N), against two yardsticks:
// - its floor: the same reads and writes done the fastest way this server
//   can, at the engine's isolation level (one SELECT, the verdicts through an in-memory temporary table and one
//   UPDATE…JOIN, the findings by LOAD DATA), ending in the same state,
//   checked by checksums; engine and floor alternate, medians of three;
// - the plain per-record implementation of the same rules on a 2,000-record
//   slice, with the slice's results compared (at 100,000 records only).
// Needs the private server: eval "$(scripts/db-start | sed 's/^/export /')"
#include "bench/private_server.h"
#include "tests/core/consistency_reference.h"

#include "core/consistency/consistency_check.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace quarvo;

namespace {

int Registros = 100000;
constexpr int RegistrosDaFatia = 100000; // the slice is compared at this size only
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
    c.executarDireto(QStringLiteral("insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (1, 'I', 'IT', 1), (2, 'F', 'FT', 1), (3, "
                                    "'P', 'PR', 1), (4, 'A', 'AB', 1)"));
    c.executarDireto(
        QStringLiteral("insert into tbcompartimento (idcompartimento, nomecompartimento, idunidade, capacidade) values (1, 'T', 1, '300')"));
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
        coletas << mapa
                << (mapa == 1       ? "IT"
                        : mapa == 2 ? "FT"
                        : mapa == 4 ? "AB"
                                    : "PR")
                << QStringLiteral("V%1").arg(v) << relogio[v] << QString::number(km[v]) << QString::number(rng.bounded(350)) << (mapa == 4 ? 1 : 0)
                << (rng.bounded(20) == 0 ? QVariant() : QVariant(QStringLiteral("DR"))) << QStringLiteral("A1") << 10 << 1 << QStringLiteral("N")
                << 1;
    }
    inserirEmLotes(c,
                   QStringLiteral("insert into tbcoleta (idmapa, tipocoleta, idveiculo, datahora, hodometro, quantidade, idcompartimento, "
                                  "codarg, idapontador, idcoletor, idoperacao, aprovado, idunidade) values "),
                   13, coletas);
    c.commit();
}

// Back to the state before any check: no verdicts, links or findings.
void zerar(Conexao& c)
{
    c.executarDireto(QStringLiteral("update tbcoleta set consistenciaok = null, idit = null, idft = null"));
    c.executarDireto(QStringLiteral("delete from tbconsistencia"));
    c.commit();
}

// The checked state: verdicts, links and findings, as two checksums.
QString estadoVerificado(Conexao& c)
{
    QSqlQuery q = c.executar(
        QStringLiteral("select (select concat(count(*), ':', sum(crc32(concat_ws('|', idcoleta, coalesce(consistenciaok, '-'), coalesce(idit, 0), "
                       "coalesce(idft, 0))))) from tbcoleta), "
                       "(select concat(count(*), ':', coalesce(sum(crc32(concat_ws('|', idcoleta, consistencia))), 0)) from tbconsistencia)"));
    q.next();
    return q.value(0).toString() + QLatin1Char('/') + q.value(1).toString();
}

// What the engine wrote, as the files the floor loads.
void exportarResultado(Conexao& c, const QString& vereditos, const QString& achados)
{
    QFile v(vereditos), a(achados);
    v.open(QIODevice::WriteOnly);
    a.open(QIODevice::WriteOnly);
    QSqlQuery q = c.executar(QStringLiteral("select idcoleta, consistenciaok, idit, idft from tbcoleta where consistenciaok is not null "
                                            "or idit is not null or idft is not null"));
    const auto campo = [](const QVariant& x) { return x.isNull() ? QByteArray("\\N") : x.toString().toUtf8(); };
    while (q.next())
        v.write(campo(q.value(0)) + '\t' + campo(q.value(1)) + '\t' + campo(q.value(2)) + '\t' + campo(q.value(3)) + '\n');
    QSqlQuery f = c.executar(QStringLiteral("select idcoleta, consistencia from tbconsistencia"));
    while (f.next()) {
        QByteArray texto = f.value(1).toString().toUtf8();
        texto.replace('\\', "\\\\").replace('\t', "\\t").replace('\n', "\\n");
        a.write(f.value(0).toByteArray() + '\t' + texto + '\n');
    }
}

// The floor on a connection of its own (LOAD DATA LOCAL and a temporary
// table live in one session): the same reads and writes, the fastest way.
double medirPiso(QSqlDatabase& banco, const QString& vereditos, const QString& achados)
{
    QSqlQuery q(banco);
    const auto executar = [&](const QString& sql) {
        if (!q.exec(sql))
            std::fprintf(stderr, "floor statement failed: %s\n%s\n", qPrintable(q.lastError().text()), qPrintable(sql));
    };
    QElapsedTimer t;
    t.start();
    banco.transaction();
    q.setForwardOnly(true);
    executar(QStringLiteral("select idcoleta, idmapa, tipocoleta, idveiculo, datahora, hodometro, quantidade, idcompartimento, codarg, "
                            "idapontador, idcoletor, idoperacao, idit, idft from tbcoleta where idunidade = 1 and "
                            "(ignorado is null or ignorado <> 'S')"));
    qint64 lidos = 0;
    while (q.next())
        lidos += q.value(0).toInt() != 0;
    executar(QStringLiteral("delete c from tbconsistencia c join tbcoleta t on t.idcoleta = c.idcoleta where t.idunidade = 1"));
    executar(QStringLiteral("set statement max_heap_table_size = 1073741824 for create temporary table piso_vereditos "
                            "(idcoleta int not null primary key, ok char(1) null, idit int null, idft int null) engine=memory"));
    executar(QStringLiteral("load data local infile '%1' into table piso_vereditos").arg(vereditos));
    executar(QStringLiteral("update tbcoleta a join piso_vereditos f on a.idcoleta = f.idcoleta "
                            "set a.consistenciaok = f.ok, a.idit = f.idit, a.idft = f.idft"));
    executar(QStringLiteral("drop temporary table piso_vereditos"));
    executar(QStringLiteral("load data local infile '%1' into table tbconsistencia (idcoleta, consistencia)").arg(achados));
    banco.commit();
    return lidos > 0 ? t.elapsed() / 1000.0 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Registros = opcaoInteira(QStringLiteral("--registros"), Registros);
    if (!servidorPrivado() || Registros <= 0)
        return 2;
    BancoDeBench inteiro(QStringLiteral("bench_consistencia_motor"), gerar);
    const QList<int> ids = registrosDoPeriodo(inteiro.conexao, inteiro.sessao, QDate(2026, 1, 1), QDate(2027, 12, 31));

    // The engine once, for its result, its peak memory and the files the floor loads.
    zerar(inteiro.conexao);
    zerarPicoDeMemoria();
    const ResultadoConsistencia r = ConsistirRegistros(inteiro.conexao, inteiro.sessao, ids);
    const double memoria = picoDeMemoriaMb();
    const QString doMotor = estadoVerificado(inteiro.conexao);
    QTemporaryDir pasta;
    const QString vereditos = pasta.filePath(QStringLiteral("vereditos.tsv")), achados = pasta.filePath(QStringLiteral("achados.tsv"));
    exportarResultado(inteiro.conexao, vereditos, achados);

    QSqlDatabase piso = conexaoDireta(QStringLiteral("piso"), QStringLiteral("bench_consistencia_motor"));

    // Alternated runs from the same starting state.
    QList<double> motor, chao;
    bool mesmoEstado = true;
    QElapsedTimer t;
    for (int par = 0; par < 3; ++par) {
        zerar(inteiro.conexao);
        t.start();
        ConsistirRegistros(inteiro.conexao, inteiro.sessao, ids);
        motor << t.elapsed() / 1000.0;
        mesmoEstado = mesmoEstado && estadoVerificado(inteiro.conexao) == doMotor;
        zerar(inteiro.conexao);
        chao << medirPiso(piso, vereditos, achados);
        mesmoEstado = mesmoEstado && estadoVerificado(inteiro.conexao) == doMotor;
    }
    const double segundosMotor = mediana(motor), segundosPiso = mediana(chao);

    std::printf("records checked by the engine:   %d (%d with findings, %lld findings)\n", r.registros, r.reprovados,
                static_cast<long long>(r.constatacoes));
    std::printf("engine (median of 3):            %.2f s (%.0f records/s)\n", segundosMotor, r.registros / segundosMotor);
    std::printf("engine peak memory:              %.0f MB\n", memoria);
    std::printf("floor (median of 3):             %.2f s\n", segundosPiso);
    std::printf("floor state identical:           %s\n", mesmoEstado ? "yes" : "NO");
    std::printf("consistency check / floor: %.2f\n", segundosMotor / segundosPiso);

    bool iguais = true;
    if (Registros == RegistrosDaFatia) {
        BancoDeBench fatiaMotor(QStringLiteral("bench_consistencia_fatia"), gerar), fatiaReferencia(QStringLiteral("bench_consistencia_ref"), gerar);
        const QList<int> fatia = ids.mid(0, Fatia);
        t.start();
        referencia::PorRegistro(fatiaReferencia.conexao, 1).consistir(fatia);
        const double segundosReferencia = t.elapsed() / 1000.0;
        ConsistirRegistros(fatiaMotor.conexao, fatiaMotor.sessao, fatia);
        iguais = referencia::estado(fatiaMotor.conexao) == referencia::estado(fatiaReferencia.conexao);
        const double porSegundoReferencia = fatia.size() / segundosReferencia;
        std::printf("per record, %d-record slice:  %.2f s (%.0f records/s)\n", int(fatia.size()), segundosReferencia, porSegundoReferencia);
        std::printf("speed-up:                        %.1f x\n", (r.registros / segundosMotor) / porSegundoReferencia);
        std::printf("slice results identical:         %s\n", iguais ? "yes" : "NO");
    }
    return iguais && mesmoEstado ? 0 : 1;
}
