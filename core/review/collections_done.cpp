/*
 * Counts the collected records of the session's unit per moment and collector, with one grouped
 * query that gets an extra condition when a single collector is asked for. The rows are appended
 * in the order of the query, and without matches the list is empty.
 */
#include "core/review/collections_done.h"

#include "core/db/connection.h"
#include "core/session.h"

#include <QSqlQuery>

namespace quarvo {

QList<ColetaRealizada> coletasRealizadas(Conexao& conexao, const SessaoAtual& sessao, const QDate& inicio, const QDate& fim, int idcoletor)
{
    const QString nl = conexao.dialeto().hintNolock();
    // The upper limit is exclusive and one day later, so the last day counts whole: 1 to 31
    // January means from the 1st at 00:00 until before 1 February at 00:00.
    QVariantMap parametros = {{QStringLiteral("dini"), QDateTime(inicio, QTime(0, 0))},
                              {QStringLiteral("dfim"), QDateTime(fim.addDays(1), QTime(0, 0))},
                              {QStringLiteral("pidunidade"), sessao.IdUnidade}};
    QString coletor;
    if (idcoletor > 0) {
        coletor = QStringLiteral("   and idcoletor = :pidcoletor\n");
        parametros.insert(QStringLiteral("pidcoletor"), idcoletor);
    }
    // The collector is joined in the unit too: a number used by two units
    // must not double a collection.
    const QString sql = QStringLiteral("select b.*, tbcoletor.descricao from\n"
                                       "(select datahoracoleta, idcoletor, count(*) as total from tbcoleta%1\n"
                                       "   where datahoracoleta >= :dini and datahoracoleta < :dfim and idunidade = :pidunidade\n"
                                       "%2"
                                       "   group by datahoracoleta, idcoletor\n"
                                       ") b\n"
                                       "left join tbcoletor%1 on tbcoletor.idcoletor = b.idcoletor and tbcoletor.idunidade = :pidunidade\n"
                                       "order by datahoracoleta, b.idcoletor")
                            .arg(nl, coletor);
    QList<ColetaRealizada> coletas;
    conexao.percorrer(sql, parametros, [&](QSqlQuery& q) {
        // The query gives moment, collector, total and description, so positions 3 and 2 are
        // swapped to fit the struct.
        coletas.append({q.value(0).toDateTime(), q.value(1).toInt(), q.value(3).toString().trimmed(), q.value(2).toInt()});
    });
    return coletas;
}

} // namespace quarvo
