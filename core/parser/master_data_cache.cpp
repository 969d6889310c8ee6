/*
 * Answers the import's code lookups from hashes in memory, telling a missing map or vehicle
 * (nullopt) from one whose stored texts are empty.
 */
#include "core/parser/master_data_cache.h"

namespace quarvo {

std::optional<QString> CadastrosDaImportacao::tipoMapa(int idmapa) const
{
    const auto it = tiposMapa_.constFind(idmapa);
    if (it == tiposMapa_.constEnd())
        return std::nullopt;
    return *it;
}

QString CadastrosDaImportacao::descricao(const QString& tabela, qint64 codigo) const
{
    // An unknown table yields an empty inner hash, so both misses give a null text.
    return descricoes_.value(tabela).value(codigo);
}

std::optional<QPair<QString, QString>> CadastrosDaImportacao::veiculoPorCodigo(qint64 codigo) const
{
    const auto it = veiculosPorCodigo_.constFind(codigo);
    if (it == veiculosPorCodigo_.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace quarvo
