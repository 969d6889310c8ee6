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

    QHash<int, QString> tiposMapa; // idmapa -> tipomapa
    QHash<QString, QString> veiculos; // code -> nomeveiculo
    QHash<qint64, QString> compartimentos; // idcompartimento -> nomecompartimento
};

// The status of a record whose vehicle is not registered in the session unit.
inline QString naoEncontradoVeiculo(const QString& idveiculo)
{
    return QStringLiteral("Não encontrado veículo ") + idveiculo;
}

// A column's declared width in the connected database (-1 when the server
// does not say).
int larguraDaColuna(Conexao& c, const char* tabela, const char* coluna);

// The staging columns a record's own values go into, as wide as the server
// has them (-1 when it does not say): the vehicle's name in idequipamento
// of each table, the fuelling kind in tipooperacao. The registers allow
// longer values, and one of them would roll the whole export back.
struct LargurasDoSap {
    explicit LargurasDoSap(Conexao& c);

    int equipamentoProducao = -1, equipamentoMecanica = -1, equipamentoCombustivel = -1, tipoOperacao = -1;
};

// Why a record cannot go to the staging table because a value is longer
// than its column; empty when everything fits. tipoMapa is "FT", "HM" or
// "AB"; tipoAbastecimento counts for "AB" only.
QString valorMaiorQueOSap(const LargurasDoSap& larguras, const QString& tipoMapa, const QString& nomeVeiculo, const QString& tipoAbastecimento);

// The warning for a vehicle name longer than the staging tables take (its
// records would stay out of the SAP export); empty when it fits.
QString avisoNomeDoVeiculoParaOSap(Conexao& c, const QString& nomeVeiculo);

// A mechanical-hours record is held back when a meter change was registered
// from the day of the vehicle's latest shift start before it (from the
// beginning when there is none) to its own day.
bool trocaDesdeUltimoInicio(const HistoricoVeiculos& historico, const QString& idveiculo, const QDateTime& datahora);

} // namespace quarvo
