#include "core/consistency/vehicle_history.h"

#include "core/db/connection.h"
#include "core/text/dates.h"

#include <QSqlQuery>

namespace quarvo {

void HistoricoVeiculos::carregar(Conexao& c, const QString& hint, const QVariantList& veiculos)
{
    auto comLista = [&](const QString& sql) { return sql.arg(hint, QStringLiteral("%1")); };
    c.executarEmPartes(comLista(QStringLiteral("select c.idcoleta, c.idveiculo, ") + c.dialeto().dataHoraEmDigitos(QStringLiteral("c.datahora"))
                                + QStringLiteral(", m.tipomapa, c.hodometro, c.codarg, c.idit, c.idft "
                                                 "from tbcoleta c %1 inner join tbmapa m %1 on m.idmapa = c.idmapa "
                                                 "where m.tipomapa in ('IT', 'FT') and c.idveiculo in (%2)")),
                       veiculos, {}, [&](QSqlQuery& q) {
                           turnos[chaveCodigo(q.value(1).toString())].append({q.value(0).toInt(), momentoDosDigitos(q.value(2)),
                                                                               q.value(3).toString().trimmed(), q.value(4).toString(),
                                                                               q.value(5).toString(), q.value(6).toInt(), q.value(7).toInt()});
                       });
    // Per vehicle in change order: each vehicle falls in one part only.
    c.executarEmPartes(comLista(QStringLiteral("select idveiculo, ") + c.dialeto().dataHoraEmDigitos(QStringLiteral("datatroca"))
                                + QStringLiteral(", valoranterior, novovalor from tbtrocakmhora %1 "
                                                 "where idveiculo in (%2) order by datatroca, idtrocakmhora")),
                       veiculos, {}, [&](QSqlQuery& q) {
                           trocas[chaveCodigo(q.value(0).toString())].append({momentoDosDigitos(q.value(1)), q.value(2).toInt(), q.value(3).toInt()});
                       });
    for (QList<Turno>& lista : turnos)
        std::sort(lista.begin(), lista.end(), [](const Turno& a, const Turno& b) {
            return a.datahora != b.datahora ? a.datahora < b.datahora : a.idcoleta < b.idcoleta;
        });
}

} // namespace quarvo
