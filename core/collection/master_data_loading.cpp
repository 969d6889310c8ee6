// The import's master data read from the database; the look-ups are in
// master_data_cache.cpp, which the parser's library holds without a
// database.
#include "core/parser/master_data_cache.h"

#include "core/db/connection.h"

#include <QSqlQuery>

namespace quarvo {

// Fills the look-up tables with one query after another. Maps, their items, descriptions, vehicles
// by id and apontadores are limited to the given unit; vehicles by codigo and diagrams are read
// without a unit filter.
CadastrosDaImportacao::CadastrosDaImportacao(Conexao& conexao, int idUnidade)
{
    const QVariantMap unidade{{QStringLiteral("pidunidade"), idUnidade}};
    auto ler = [&](const QString& sql, const QVariantMap& p, const std::function<void(QSqlQuery&)>& cada) {
        conexao.percorrer(conexao.dialeto().ajustarNolock(sql), p, cada);
    };

    ler(QStringLiteral("select idmapa, tipomapa from tbmapa with (nolock) where idunidade = :pidunidade"), unidade,
        [&](QSqlQuery& q) { tiposMapa_.insert(q.value(0).toInt(), q.value(1).toString()); });
    // The order matters: items are appended as rows arrive, so each map's list ends up sorted by
    // ordem.
    ler(QStringLiteral("select idmapa, ordem, origemdados from tbmapaaponta with (nolock) where idunidade = :pidunidade "
                       "order by idmapa, ordem"),
        unidade, [&](QSqlQuery& q) {
            itens_[q.value(0).toInt()].append({q.value(1).toInt(), q.value(2).toInt()});
        });

    const struct {
        const char* tabela;
        const char* chave;
        const char* descricao;
    } tabelas[] = {
        {"tboperacao", "idoperacao", "descricao"},     {"tbtipomaterial", "idtipomaterial", "descricao"},
        {"tblocaloperacao", "idlocal", "nomelocal"},   {"tbcompartimento", "idcompartimento", "nomecompartimento"},
        {"tbtipoabastece", "idabastece", "descricao"}, {"tbtipooleo", "idtipooleo", "descricao"},
        {"tbocorrencia", "idocorrencia", "descricao"},
    };
    for (const auto& t : tabelas) {
        // Taking the entry here creates it even for a table without rows. The reference stays
        // valid because nothing is added to descricoes_ until this table's query has finished.
        QHash<qint64, QString>& destino = descricoes_[QString::fromLatin1(t.tabela)];
        // Table and column names cannot be bound as parameters, so they are put into the text from
        // the constants above; only the unit is bound.
        ler(QStringLiteral("select %1, %2 from %3 with (nolock) where idunidade = :pidunidade")
                .arg(QString::fromLatin1(t.chave), QString::fromLatin1(t.descricao), QString::fromLatin1(t.tabela)),
            unidade, [&](QSqlQuery& q) { destino.insert(q.value(0).toLongLong(), q.value(1).toString()); });
    }

    // Keys are trimmed and in upper case: " ab1 " is stored as "AB1". Of ids that become equal
    // this way, the last row read wins.
    ler(QStringLiteral("select idveiculo, nomeveiculo from tbveiculo with (nolock) where idunidade = :pidunidade"), unidade,
        [&](QSqlQuery& q) { veiculos_.insert(q.value(0).toString().trimmed().toUpper(), q.value(1).toString()); });
    ler(QStringLiteral("select idapontador, nome from tbapontador with (nolock) where idunidade = :pidunidade"), unidade,
        [&](QSqlQuery& q) { apontadores_.insert(q.value(0).toString().trimmed().toUpper(), q.value(1).toString()); });
    ler(QStringLiteral("select codigo, idveiculo, nomeveiculo from tbveiculo with (nolock) where codigo is not null order by idveiculo"), {},
        [&](QSqlQuery& q) {
            // When a codigo repeats, the first idveiculo in the query's order wins: if 7 belongs
            // to "A1" and "B2", it gives "A1".
            if (!veiculosPorCodigo_.contains(q.value(0).toLongLong()))
                veiculosPorCodigo_.insert(q.value(0).toLongLong(), {q.value(1).toString().trimmed(), q.value(2).toString()});
        });
    ler(QStringLiteral("select codkelv, codarg from tbdiagrama with (nolock) where codkelv is not null order by codarg"), {}, [&](QSqlQuery& q) {
        // As with the vehicles, a repeated codkelv keeps the first codarg in the query's order.
        if (!diagramas_.contains(q.value(0).toLongLong()))
            diagramas_.insert(q.value(0).toLongLong(), q.value(1).toString());
    });
}

} // namespace quarvo
