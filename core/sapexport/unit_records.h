#pragma once

// What preparation and export both consult: the session unit's maps,
// vehicles and compartments, and the meter-change rule of mechanical hours.
#include "core/consistency/vehicle_history.h"

#include <QHash>
#include <QString>

namespace quarvo {

class Conexao;
struct SessaoAtual;

struct CadastrosDaUnidade {
    CadastrosDaUnidade(Conexao& c, const SessaoAtual& sessao);

    const QString* nomeVeiculo(const QString& idveiculo) const
    {
        const auto it = veiculos.constFind(chaveCodigo(idveiculo));
        return it == veiculos.constEnd() ? nullptr : &*it;
    }

    QHash<int, QString> tiposMapa;         // idmapa -> tipomapa
    QHash<QString, QString> veiculos;      // code -> nomeveiculo
    QHash<qint64, QString> compartimentos; // idcompartimento -> nomecompartimento
};

// The status of a record whose vehicle is not registered in the session unit.
inline QString naoEncontradoVeiculo(const QString& idveiculo)
{
    return QStringLiteral("Não encontrado veículo ") + idveiculo;
}

// A mechanical-hours record is held back when a meter change was registered
// from the day of the vehicle's latest shift start before it (from the
// beginning when there is none) to its own day.
bool trocaDesdeUltimoInicio(const HistoricoVeiculos& historico, const QString& idveiculo, const QDateTime& datahora);

} // namespace quarvo
