#pragma once

// What the consistency check reads and the rules its two forms share.
#include "core/base/text/numbers.h"
#include "core/consistency/vehicle_history.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlQuery>
#include <QString>

#include <functional>
#include <optional>

namespace quarvo {

class Conexao;
struct SessaoAtual;

namespace consistencia {

// A record as the rules read it.
struct Registro {
    int idcoleta = 0;
    int idmapa = 0;
    QString tipocoleta;
    QString idveiculo;
    QDateTime datahora;
    QString hodometro;
    QString quantidade;
    QString codarg;
    QString idapontador;
    int idcoletor = 0;
    int idtipomaterial = 0;
    int idlocal = 0;
    int idoperacao = 0;
    int idtipoabastece = 0;
    int idcompartimento = 0;
};

// Everything the rules consult: the session unit's master data, read once,
// and the records under check with their vehicles' history, read a part of
// the run at a time.
class Dados : public HistoricoVeiculos {
public:
    // Reads the master data only; lerRegistros brings the records.
    Dados(Conexao& c, const SessaoAtual& sessao);
    // Reads the master data and the given records.
    Dados(Conexao& c, const SessaoAtual& sessao, const QList<int>& ids);

    // Replaces the records (and their history) with the given ones: the
    // records, their vehicles' shift records and meter changes in every
    // unit. With selecaoDeIds, a select of one column giving the same ids
    // (from a temporary table), the records are read in one statement.
    void lerRegistros(Conexao& c, const QList<int>& ids, const QString& selecaoDeIds = {});

    QHash<int, Registro> registros;
    QHash<int, int> idit, idft;
    // Records read whose link column holds 0 rather than no value: written
    // back as they were when the run leaves them unlinked.
    QSet<int> iditZero, idftZero;
    QHash<int, QString> tiposMapa;
    QSet<qint64> tiposMaterial, locais, operacoes, tiposAbastece;
    QHash<qint64, QString> compartimentos;
    QSet<QString> apontadores, veiculos, responsaveis;

private:
    QString hint_;
};

// Reports one finding: its text and whether it marks the record.
using Constatar = std::function<void(const QString& texto, bool marca)>;

inline const QString Diferente = QStringLiteral("Valor digitado no campo hodômetro é DIFERENTE ao ultimo valor informado. Atual: %1. Último: %2");
inline const QString TrocaHodometro = QStringLiteral("Troca do hodômetro. Valor anterior: %1. Valor atual: %2");
inline const QString ObjetoDeCusto = QStringLiteral("Não foi informado objeto de custo. ");

// A reading that differs from the previous one: the change note when a
// meter change was registered from one day to the other, else the finding.
void odometro(const Dados& d, const Registro& r, const QDateTime& desde, const QString& ultimo, const Constatar& constatar);

// A shift start's continuity with the vehicle's previous shift end; any
// failure (no shift end, a reading that is not a number) gives nothing.
void continuidadeAposFim(const Dados& d, const Registro& r, const Constatar& constatar);

// The nine reference checks, in their order.
void verificarReferencias(const Dados& d, const Registro& r, const Constatar& constatar);

} // namespace consistencia
} // namespace quarvo
