#pragma once

// The shift records and registered meter changes of a set of vehicles, read
// in a few queries and searched in memory the way the single-row look-ups
// ("top 1 ... order by datahora") would answer.
#include "core/text/dates.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <algorithm>
#include <optional>

namespace quarvo {

class Conexao;

// A shift record of a vehicle (map type IT or FT).
struct Turno {
    int idcoleta = 0;
    QDateTime datahora;
    QString tipomapa;
    QString hodometro;
    QString codarg;
    int idit = 0;
    int idft = 0;
};

struct Troca {
    QDateTime datatroca;
    int valoranterior = 0;
    int novovalor = 0;
};

// Codes (vehicles, pointers) are compared trimmed and without regard to case, as the
// servers' default collations compare them.
inline QString chaveCodigo(const QString& id)
{
    return id.trimmed().toUpper();
}

class HistoricoVeiculos {
public:
    // Reads the shift records (in every unit, ignored ones included) and the
    // meter changes of the given vehicles; hint is the session's lock hint.
    void carregar(Conexao& c, const QString& hint, const QVariantList& veiculos);

    // The earliest shift record of the vehicle later than t, of the given type or of either.
    const Turno* proximoTurno(const QString& veiculo, const QDateTime& t, const QString& tipo = {}) const
    {
        const QList<Turno>& lista = turnos.value(chaveCodigo(veiculo));
        for (auto it = std::upper_bound(lista.cbegin(), lista.cend(), t, [](const QDateTime& v, const Turno& x) { return v < x.datahora; });
             it != lista.cend(); ++it)
            if (tipo.isEmpty() || it->tipomapa == tipo)
                return &*it;
        return nullptr;
    }

    // The latest shift record of the vehicle earlier than t, of the given type or of either.
    const Turno* turnoAnterior(const QString& veiculo, const QDateTime& t, const QString& tipo = {}) const
    {
        const QList<Turno>& lista = turnos.value(chaveCodigo(veiculo));
        auto it = std::lower_bound(lista.cbegin(), lista.cend(), t, [](const Turno& x, const QDateTime& v) { return x.datahora < v; });
        while (it != lista.cbegin()) {
            --it;
            // Among equal times the one a "top 1 ... desc" would give: the last read.
            if (tipo.isEmpty() || it->tipomapa == tipo)
                return &*it;
        }
        return nullptr;
    }

    // The first change registered for the vehicle from day de to day ate,
    // both taken at midnight.
    std::optional<Troca> primeiraTroca(const QString& veiculo, const QDate& de, const QDate& ate) const
    {
        const QDateTime inicio = meiaNoiteNaive(de), fim = meiaNoiteNaive(ate);
        for (const Troca& t : trocas.value(chaveCodigo(veiculo)))
            if (t.datatroca >= inicio && t.datatroca <= fim)
                return t;
        return std::nullopt;
    }

    QHash<QString, QList<Turno>> turnos;   // per vehicle, by datahora then idcoleta
    QHash<QString, QList<Troca>> trocas;   // per vehicle, in change order
};

} // namespace quarvo
