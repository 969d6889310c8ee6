#include "core/sapexport/unit_records.h"

#include "core/db/connection.h"
#include "core/session.h"

#include <QSqlQuery>

namespace quarvo {

CadastrosDaUnidade::CadastrosDaUnidade(Conexao& c, const SessaoAtual& sessao)
{
    const QVariantMap unidade{{QStringLiteral("pidunidade"), sessao.IdUnidade}};
    const QString& hint = sessao.HintNolock;
    c.percorrer(QStringLiteral("select idmapa, tipomapa from tbmapa %1 where idunidade = :pidunidade").arg(hint), unidade,
                [&](QSqlQuery& q) { tiposMapa.insert(q.value(0).toInt(), q.value(1).toString().trimmed()); });
    c.percorrer(QStringLiteral("select idveiculo, nomeveiculo from tbveiculo %1 where idunidade = :pidunidade").arg(hint), unidade,
                [&](QSqlQuery& q) { veiculos.insert(chaveCodigo(q.value(0).toString()), q.value(1).toString()); });
    c.percorrer(QStringLiteral("select idcompartimento, nomecompartimento from tbcompartimento %1 where idunidade = :pidunidade").arg(hint),
                unidade, [&](QSqlQuery& q) { compartimentos.insert(q.value(0).toLongLong(), q.value(1).toString()); });
}

bool trocaDesdeUltimoInicio(const HistoricoVeiculos& historico, const QString& idveiculo, const QDateTime& datahora)
{
    const Turno* inicio = historico.turnoAnterior(idveiculo, datahora, QStringLiteral("IT"));
    // Without a shift start the look-up's day is the calendar's zero.
    const QDate desde = inicio ? inicio->datahora.date() : QDate(1899, 12, 30);
    return historico.primeiraTroca(idveiculo, desde, datahora.date()).has_value();
}

} // namespace quarvo
