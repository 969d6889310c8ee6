/*
 * Fills a database with seeded random records, turns the results of two exporters into comparable
 * text, and undoes an export so that another can run on the same records. gerarExportacao comes
 * first; after a run, comoTexto captures the list and estadoExportado the database, and
 * desfazerExportacao prepares the next run. The generator and the undo step share one convention:
 * collector 99 marks records that were exported from the start, which keeps them apart from those
 * a run exported.
 */
#pragma once

// Randomized records for the SAP export, the same for the same seed: shift
// starts and ends (some linked, some checked), mechanical hours, fuellings
// and production over several vehicles, with meter changes, missing master
// data and records of another unit, already exported or ignored.
#include "core/sapexport/sap_export.h"
#include "tests/core/query_rows.h"
#include "tests/core/sap_export_reference.h"

#include <QRandomGenerator>

namespace referencia {

// The list rows of both implementations, comparable as text.
inline QStringList comoTexto(const QList<quarvo::LinhaExportacao>& linhas)
{
    QStringList t;
    for (const quarvo::LinhaExportacao& l : linhas)
        t << QStringLiteral("%1|%2|%3|%4").arg(l.idcoleta).arg(l.icone).arg(l.status).arg(l.marcada);
    return t;
}

// Uses the same format as the overload above, and the two have to change together, or equal rows
// would compare as different. A row with id 7, icon 3, status x and no check mark becomes
// "7|3|x|0".
inline QStringList comoTexto(const QList<Linha>& linhas)
{
    QStringList t;
    for (const Linha& l : linhas)
        t << QStringLiteral("%1|%2|%3|%4").arg(l.idcoleta).arg(l.icone).arg(l.status).arg(l.marcada);
    return t;
}

// Every staging row, every column, and the records marked as exported.
inline QStringList estadoExportado(quarvo::Conexao& c)
{
    // The leading letter tells the staging tables apart in the joined list. Numbers become text
    // inside the database through concat, so both runs are compared in the server's own
    // formatting. Ordering by record id keeps the order of insertion out of the comparison.
    return linhasDaConsulta(c,
                            QStringLiteral("select 'P', idapontamento, idequipamento, dtapontamento, concat(posicao, ''), concat(valorKMhora, ''), "
                                           "diagrama, statusaprovado, statusSap, usuario from tbhproducao order by idapontamento"))
        + linhasDaConsulta(c,
                           QStringLiteral("select 'M', idapontamento, idcentro, dtapontamento, idequipamento, concat(horaapurada, ''), "
                                          "statusaprovado, statussap, usuario from tbhmecanica order by idapontamento"))
        + linhasDaConsulta(c,
                           QStringLiteral("select 'C', idapontamento, idequipamento, dtapontamento, iddeposito, compartimento, "
                                          "concat(valorabastecido, ''), tipooperacao, diagrama, statusaprovado, statussap, tipooleo, usuario "
                                          "from tbccombustivel order by idapontamento"))
        + linhasDaConsulta(c, QStringLiteral("select 'S', idcoleta from tbcoleta where aprovado = 'S' order by idcoleta"));
}

// Staging emptied and the run's records pending again; restricao narrows
// the records ("and ..." on tbcoleta), so that a benchmark of a period
// need not scan the whole table.
inline void desfazerExportacao(quarvo::Conexao& c, const QString& restricao = {})
{
    // The staging tables are emptied completely; restricao does not narrow these deletes.
    executarTodos(c, {"delete from tbhproducao", "delete from tbhmecanica", "delete from tbccombustivel"});
    // Leaving out collector 99 keeps the initially exported records exported. restricao is
    // appended straight after the number, so it has to begin with a space.
    c.executarDireto(QStringLiteral("update tbcoleta set aprovado = 'N' where aprovado = 'S' and idcoletor <> 99") + restricao);
    c.commit();
}

// Records over dias days from 2026-03-01; the ones already exported carry
// collector 99. Returns nothing: the data is in the database.
inline void gerarExportacao(quarvo::Conexao& c, quint32 semente, int registros, int veiculos, int dias)
{
    // One generator feeds all the draws below, so adding, removing or moving a draw changes the
    // data that follows it for the same seed.
    QRandomGenerator rng(semente);
    // The factors 2, 0, null and 3 cover real division as well as the cases without a usable
    // factor. Map 6, compartment 3 and collector 20 belong to unit 2, so lookups limited to unit 1
    // miss them.
    executarTodos(
        c,
        {
            "update tbunidade set idcentro = 'C001' where idunidade = 1",
            "insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (1, 'I', 'IT', 1), (2, 'F', 'FT', 1), (3, 'P', 'PR', 1), "
            "(4, 'A', 'AB', 1), (5, 'H', 'HM', 1), (6, 'F2', 'FT', 2)",
            "insert into tbcompartimento (idcompartimento, nomecompartimento, idunidade, capacidade) values (1, 'TANQUE', 1, ''), "
            "(2, 'CARTER', 1, ''), (3, 'OUTRA', 2, '')",
            "insert into tboperacao (idoperacao, descricao, idunidade, fator) values (1, 'DOBRO', 1, 2), (2, 'ZERO', 1, 0), (3, 'NULO', 1, null), "
            "(4, 'TRIPLO', 1, 3)",
            "insert into tbcoletor (idcoletor, descricao, idunidade, iddeposito) values (10, 'C', 1, 'D01'), (20, 'C2', 2, 'D02'), (99, 'X', 1, "
            "'D99')",
            "insert into tbtipooleo (idtipooleo, descricao, idunidade, codigosap) values (1, 'MOTOR', 1, 'OL-1'), (2, 'HIDR', 1, null)",
        });
    // Values lie flat, three per vehicle. V6 and V13 get a null name, V9 and V19 go to unit 2.
    QVariantList linhas;
    for (int v = 0; v < veiculos; ++v)
        linhas << QStringLiteral("V%1").arg(v) << (v % 7 == 6 ? QVariant() : QVariant(QStringLiteral("EQUIP %1").arg(v))) << (v % 10 == 9 ? 2 : 1);
    // The step must stay a multiple of three, or a vehicle would be split between statements. With
    // 2500 vehicles the 7500 values go out as 1000, 1000 and 500 rows.
    for (qsizetype i = 0; i < linhas.size(); i += 3000) {
        const QVariantList parte = linhas.mid(i, 3000);
        QSqlQuery q = c.preparar(QStringLiteral("insert into tbveiculo (idveiculo, nomeveiculo, idunidade) values ")
                                 + QStringList(parte.size() / 3, QStringLiteral("(?,?,?)")).join(QLatin1Char(',')));
        c.executarPreparada(q, parte);
    }
    linhas.clear();
    // The + 1 guarantees at least one row, since an empty values list would not be valid SQL. The
    // draw reaches two vehicle ids beyond the last one inserted.
    for (int t = 0; t < veiculos / 4 + 1; ++t)
        linhas << QStringLiteral("V%1").arg(rng.bounded(veiculos + 2)) << QDateTime(QDate(2026, 3, 1).addDays(rng.bounded(dias)), QTime(0, 0))
               << int(rng.bounded(1000)) << 0;
    {
        QSqlQuery q = c.preparar(QStringLiteral("insert into tbtrocakmhora (idveiculo, datatroca, valoranterior, novovalor) values ")
                                 + QStringList(linhas.size() / 4, QStringLiteral("(?,?,?,?)")).join(QLatin1Char(',')));
        c.executarPreparada(q, linhas);
    }

    // Repeats act as weights: shift ends of map 2 take three of twelve slots. Map 9 has no row in
    // tbmapa.
    const int mapas[] = {1, 1, 2, 2, 2, 3, 4, 4, 5, 5, 6, 9};
    QHash<QString, QList<int>> inicios; // ids of shift starts per vehicle, for links
    // Rounding up keeps the day offset below dias, which must not be zero: 1000 records over 30
    // days give 34 a day, and the last one lands on offset 999 / 34 = 29.
    const int porDia = registros / dias + 1;
    constexpr int Colunas = 16;
    linhas.clear();
    for (int i = 1; i <= registros; ++i) {
        const int mapa = mapas[rng.bounded(int(std::size(mapas)))];
        const QString veiculo = rng.bounded(40) == 0 ? QStringLiteral("X%1").arg(i) : QStringLiteral("V%1").arg(rng.bounded(veiculos));
        const QDateTime quando(QDate(2026, 3, 1).addDays((i - 1) / porDia), QTime(int(rng.bounded(24)), int(rng.bounded(60))));
        int idit = 0;
        // Links to the start generated last for this vehicle, whatever its time of day; about one
        // in five such ends stays unlinked.
        if (mapa == 2 && !inicios.value(veiculo).isEmpty() && rng.bounded(5) != 0)
            idit = inicios.value(veiculo).last();
        if (mapa == 1)
            inicios[veiculo].append(i);
        // One draw settles two columns: 99 marks the record as exported, and such a record
        // therefore has a null consistenciaok.
        const quint32 sorte = rng.bounded(100);
        // The order of these sixteen values must match the column list of the insert below.
        linhas << i << mapa << veiculo << quando << QString::number(rng.bounded(50000)) << QString::number(1 + rng.bounded(900))
               << (rng.bounded(6) == 0 ? QVariant() : QVariant(QStringLiteral("DR-%1").arg(rng.bounded(30)))) << (idit ? QVariant(idit) : QVariant())
               << (sorte < 60       ? QVariant(QStringLiteral("S"))
                       : sorte < 80 ? QVariant(QStringLiteral("N"))
                                    : QVariant())
               << (rng.bounded(30) == 0 ? 7 : int(1 + rng.bounded(2))) // compartment, 7 missing
               << int(rng.bounded(6)) // operation, 0 and 5 missing
               << (rng.bounded(20) == 0 ? 20 : 10) // collector, 20 of the other unit
               << int(rng.bounded(3)) // oil type, 0 missing
               << (rng.bounded(4) == 0 ? QVariant() : QVariant(int(rng.bounded(10)))) // idtipoabastece
               << (sorte == 99 ? QStringLiteral("S") : QStringLiteral("N")) // already exported
               << (rng.bounded(25) == 0 ? 2 : 1); // unit
        // The second condition sends the last, partly filled batch: 5000 records go out as 2000,
        // 2000 and 1000.
        if (linhas.size() == Colunas * 2000 || i == registros) {
            QSqlQuery q =
                c.preparar(QStringLiteral("insert into tbcoleta (idcoleta, idmapa, idveiculo, datahora, hodometro, quantidade, codarg, idit, "
                                          "consistenciaok, idcompartimento, idoperacao, idcoletor, idtipooleo, idtipoabastece, aprovado, "
                                          "idunidade) values ")
                           + QStringList(linhas.size() / Colunas, QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")).join(QLatin1Char(',')));
            c.executarPreparada(q, linhas);
            linhas.clear();
        }
    }
    // Has to run before any export, while 'S' still marks just the records generated as exported.
    c.executarDireto(QStringLiteral("update tbcoleta set idcoletor = 99 where aprovado = 'S'"));
    c.executarDireto(QStringLiteral("update tbcoleta set ignorado = 'S' where idcoleta % 53 = 0"));
    c.commit();
}

} // namespace referencia
