#include "core/consistency/vehicle_history.h"

#include "core/db/connection.h"
#include "core/text/dates.h"

namespace quarvo {

void HistoricoVeiculos::carregar(Conexao& c, const QString& hint, const QVariantList& veiculos)
{
    auto comLista = [&](const QString& sql) { return sql.arg(hint, QStringLiteral("%1")); };
    c.lerLinhasEmPartes(comLista(QStringLiteral("select c.idcoleta, c.idveiculo, ") + c.dialeto().dataHoraEmDigitos(QStringLiteral("c.datahora"))
                                 + QStringLiteral(", m.tipomapa, c.hodometro, c.codarg, c.idit, c.idft "
                                                  "from tbcoleta c %1 inner join tbmapa m %1 on m.idmapa = c.idmapa "
                                                  "where m.tipomapa in ('IT', 'FT') and c.idveiculo in (%2)")),
                        veiculos, {}, [&](const LinhaLida& l) {
                            turnos[chaveCodigo(l.texto(1))].append({int(l.inteiro(0)), momentoDosDigitos(l.inteiro(2)), l.texto(3).trimmed(),
                                                                    l.texto(4), l.texto(5), int(l.inteiro(6)), int(l.inteiro(7))});
                        });
    // Per vehicle in change order: each vehicle falls in one part only.
    c.lerLinhasEmPartes(comLista(QStringLiteral("select idveiculo, ") + c.dialeto().dataHoraEmDigitos(QStringLiteral("datatroca"))
                                 + QStringLiteral(", valoranterior, novovalor from tbtrocakmhora %1 "
                                                  "where idveiculo in (%2) order by datatroca, idtrocakmhora")),
                        veiculos, {}, [&](const LinhaLida& l) {
                            trocas[chaveCodigo(l.texto(0))].append({momentoDosDigitos(l.inteiro(1)), int(l.inteiro(2)), int(l.inteiro(3))});
                        });
    for (QList<Turno>& lista : turnos)
        std::sort(lista.begin(), lista.end(), [](const Turno& a, const Turno& b) {
            return a.datahora != b.datahora ? a.datahora < b.datahora : a.idcoleta < b.idcoleta;
        });
}

} // namespace quarvo
