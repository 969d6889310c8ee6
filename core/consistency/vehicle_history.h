#pragma once

// The shift records and registered meter changes of a set of vehicles, read
// in a few queries and searched in memory the way the single-row look-ups
// ("top 1 ... order by datahora") would answer.
#include "core/base/text/dates.h"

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

// The moments a run looks a vehicle's shifts up from: the earliest and the
// latest of its records in the run.
// A record without a time is looked up against the whole history, as an
// invalid time sorts before every other.
struct Intervalo {
    QDateTime primeiro, ultimo;

    // The earliest and the latest time both servers store.
    static QDateTime inicioDosTempos() { return QDateTime(QDate(1753, 1, 1), QTime(0, 0), Qt::UTC); }
    static QDateTime fimDosTempos() { return QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC); }

    void incluir(const QDateTime& momento)
    {
        const QDateTime t = momento.isValid() ? momento : inicioDosTempos();
        if (!primeiro.isValid() || t < primeiro)
            primeiro = t;
        if (!ultimo.isValid() || t > ultimo)
            ultimo = t;
    }
};
// Per vehicle code as the records carry it.
using MomentosDosVeiculos = QHash<QString, Intervalo>;

class HistoricoVeiculos {
public:
    // Reads the meter changes of the given vehicles and the shift records
    // (in every unit, ignored ones included) that the look-ups below can
    // answer from moments inside each vehicle's interval: those within it
    // and, of each type, the nearest before and after it. A day checked in
    // a table of years reads about that day, not the years. hint is the
    // session's lock hint.
    void carregar(Conexao& c, const QString& hint, const MomentosDosVeiculos& veiculos);

    // The earliest shift record of the vehicle later than t, of the given type or of either.
    const Turno* proximoTurno(const QString& veiculo, const QDateTime& t, const QString& tipo = {}) const
    {
        const QList<Turno>& lista = turnos.value(chaveCodigo(veiculo));
        for (auto it = std::upper_bound(lista.cbegin(), lista.cend(), t, [](const QDateTime&v, const Turno&x) { return v < x.datahora; });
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

    QHash<QString, QList<Turno>> turnos; // per vehicle, by datahora then idcoleta
    QHash<QString, QList<Troca>> trocas; // per vehicle, in change order
};

} // namespace quarvo
