#pragma once

// What the consistency check reads and the rules its two forms share.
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

// A shift record of a vehicle (map type IT or FT), as the neighbour
// look-ups see it.
struct Turno {
    int idcoleta = 0;
    QDateTime datahora;
    QString tipomapa;
    QString hodometro;
};

struct Troca {
    QDateTime datatroca;
    int valoranterior = 0;
    int novovalor = 0;
};

inline std::optional<qint64> inteiro(const QString& texto)
{
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

inline QString chave(const QString& id)
{
    return id.trimmed().toUpper();
}


// Everything the rules consult, read once for the run.
class Dados {
public:
    // Reads the records, their vehicles' shift records and meter changes in
    // every unit, and the session unit's master data.
    Dados(Conexao& c, const SessaoAtual& sessao, const QList<int>& ids);

    // The earliest shift record of the vehicle later than t.
    const Turno* proximoTurno(const QString& veiculo, const QDateTime& t) const
    {
        const QList<Turno>& lista = turnos.value(chave(veiculo));
        const auto it = std::upper_bound(lista.cbegin(), lista.cend(), t, [](const QDateTime& v, const Turno& x) { return v < x.datahora; });
        return it == lista.cend() ? nullptr : &*it;
    }

    // The latest shift record of the vehicle earlier than t, of the given type or of either.
    const Turno* turnoAnterior(const QString& veiculo, const QDateTime& t, const QString& tipo = {}) const
    {
        const QList<Turno>& lista = turnos.value(chave(veiculo));
        auto it = std::lower_bound(lista.cbegin(), lista.cend(), t, [](const Turno& x, const QDateTime& v) { return x.datahora < v; });
        while (it != lista.cbegin()) {
            --it;
            if (tipo.isEmpty() || it->tipomapa == tipo) {
                // Among equal times the one a "top 1 ... desc" would give: the last read.
                return &*it;
            }
        }
        return nullptr;
    }

    std::optional<Troca> primeiraTroca(const QString& veiculo, const QDate& de, const QDate& ate) const
    {
        const QDateTime inicio(de, QTime(0, 0)), fim(ate, QTime(0, 0));
        for (const Troca& t : trocas.value(chave(veiculo)))
            if (t.datatroca >= inicio && t.datatroca <= fim)
                return t;
        return std::nullopt;
    }

    QHash<int, Registro> registros;
    QHash<int, int> idit, idft;
    QHash<int, QString> tiposMapa;
    QSet<qint64> tiposMaterial, locais, operacoes, tiposAbastece;
    QHash<qint64, QString> compartimentos;
    QSet<QString> apontadores, veiculos, responsaveis;
    QHash<QString, QList<Turno>> turnos;
    QHash<QString, QList<Troca>> trocas;

};


// Reports one finding: its text and whether it marks the record.
using Constatar = std::function<void(const QString& texto, bool marca)>;

inline const QString Diferente =
    QStringLiteral("Valor digitado no campo hodômetro é DIFERENTE ao ultimo valor informado. Atual: %1. Último: %2");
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
