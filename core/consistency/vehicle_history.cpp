#include "core/consistency/vehicle_history.h"

#include "core/base/text/dates.h"
#include "core/db/connection.h"

#include <algorithm>
#include <functional>

namespace quarvo {

namespace {

// Bound the way the servers compare datahora: a plain date and time.
QVariant parametro(const QDateTime& t)
{
    return QDateTime(t.date(), t.time());
}

// The records of a period are looked up against the day before and the day
// after it: most vehicles work a shift a day, so one read usually finds
// every neighbour, and the rest read further out.
constexpr int DiasEmVolta = 1;

bool temDoTipo(const QList<Turno>& lista, const QString& tipo, const std::function<bool(const QDateTime&)>& noLado)
{
    return std::any_of(lista.cbegin(), lista.cend(), [&](const Turno& t) { return t.tipomapa == tipo && noLado(t.datahora); });
}

} // namespace

void HistoricoVeiculos::carregar(Conexao& c, const QString& hint, const MomentosDosVeiculos& veiculos)
{
    if (veiculos.isEmpty())
        return;
    const Dialeto& dialeto = c.dialeto();
    // The shift maps first: the history then filters on c.idmapa, which the
    // (idveiculo, datahora, idmapa) index answers before any row is read.
    QHash<int, QString> tiposDosMapas;
    QSqlQuery mapas = c.executar(QStringLiteral("select idmapa, tipomapa from tbmapa %1 where tipomapa in ('IT', 'FT')").arg(hint), {});
    while (mapas.next())
        tiposDosMapas.insert(mapas.value(0).toInt(), mapas.value(1).toString().trimmed());
    QStringList idsDosMapas;
    for (auto m = tiposDosMapas.cbegin(); m != tiposDosMapas.cend(); ++m)
        idsDosMapas.append(QString::number(m.key()));
    const QString colunas = QStringLiteral("select c.idcoleta, c.idveiculo, ") + dialeto.dataHoraEmDigitos(QStringLiteral("c.datahora"))
        + QStringLiteral(", c.idmapa, c.hodometro, c.codarg, c.idit, c.idft from tbcoleta c %1 where %3 and c.idveiculo in (%2) and c.idmapa in (")
        + idsDosMapas.join(QLatin1Char(',')) + QLatin1Char(')');
    // Reads the shift records of the vehicles whose time satisfies faixa
    // (a condition on c.datahora with two placeholders).
    const auto lerTurnos = [&](const QVariantList& quais, const QString& faixa, const QDateTime& a, const QDateTime& b) {
        c.lerLinhasEmPartes(colunas.arg(hint, QStringLiteral("%1"), faixa), quais, {parametro(a), parametro(b)}, [&](const LinhaLida& l) {
            turnos[chaveCodigo(l.texto(1))].append({int(l.inteiro(0)), momentoDosDigitos(l.inteiro(2)), tiposDosMapas.value(int(l.inteiro(3))),
                                                    l.texto(4), l.texto(5), int(l.inteiro(6)), int(l.inteiro(7))});
        });
    };
    QVariantList todos;
    QDateTime de, ate;
    for (auto v = veiculos.cbegin(); v != veiculos.cend(); ++v) {
        todos.append(v.key());
        if (!de.isValid() || v->primeiro < de)
            de = v->primeiro;
        if (!ate.isValid() || v->ultimo > ate)
            ate = v->ultimo;
    }
    de = std::max(de.addDays(-DiasEmVolta), Intervalo::inicioDosTempos());
    ate = std::min(ate.addDays(DiasEmVolta), Intervalo::fimDosTempos());
    const bool semTurnos = idsDosMapas.isEmpty();
    if (!semTurnos)
        lerTurnos(todos, QStringLiteral("c.datahora >= ? and c.datahora <= ?"), de, ate);

    // Vehicles still missing a neighbour of a type before (or after) their
    // interval read further out: four days, then two months, then the rest
    // of their history (the earliest or latest time the servers store).
    // Each band is a range of the (idveiculo, datahora, idmapa) index per vehicle,
    // so an empty one costs a seek.
    const auto faltando = [&](bool antes) {
        QVariantList faltam;
        for (auto v = veiculos.cbegin(); v != veiculos.cend(); ++v) {
            const QList<Turno>& lista = turnos.value(chaveCodigo(v.key()));
            const auto noLado = [&](const QDateTime& t) { return antes ? t < v->primeiro : t > v->ultimo; };
            if (!temDoTipo(lista, QStringLiteral("IT"), noLado) || !temDoTipo(lista, QStringLiteral("FT"), noLado))
                faltam.append(v.key());
        }
        return faltam;
    };
    for (const bool antes : {true, false}) {
        const QDateTime fimDosTempos = antes ? Intervalo::inicioDosTempos() : Intervalo::fimDosTempos();
        QDateTime limite = antes ? de : ate;
        QVariantList faltam = faltando(antes);
        for (const int dias : {4, 60, 0}) {
            if (semTurnos || faltam.isEmpty() || limite == fimDosTempos)
                break;
            QDateTime proximo = dias == 0 ? fimDosTempos : limite.addDays(antes ? -dias : dias);
            if (antes ? proximo < fimDosTempos : proximo > fimDosTempos)
                proximo = fimDosTempos;
            if (antes)
                lerTurnos(faltam, QStringLiteral("c.datahora >= ? and c.datahora < ?"), proximo, limite);
            else
                lerTurnos(faltam, QStringLiteral("c.datahora > ? and c.datahora <= ?"), limite, proximo);
            limite = proximo;
            faltam = faltando(antes);
        }
    }

    // Per vehicle in change order: each vehicle falls in one part only.
    c.lerLinhasEmPartes(QStringLiteral("select idveiculo, ") + dialeto.dataHoraEmDigitos(QStringLiteral("datatroca"))
                            + QStringLiteral(", valoranterior, novovalor from tbtrocakmhora %1 "
                                             "where idveiculo in (%2) order by datatroca, idtrocakmhora")
                                  .arg(hint, QStringLiteral("%1")),
                        todos, {}, [&](const LinhaLida& l) {
                            trocas[chaveCodigo(l.texto(0))].append({momentoDosDigitos(l.inteiro(1)), int(l.inteiro(2)), int(l.inteiro(3))});
                        });
    for (QList<Turno>& lista : turnos)
        std::sort(lista.begin(), lista.end(),
                  [](const Turno& a, const Turno& b) { return a.datahora != b.datahora ? a.datahora < b.datahora : a.idcoleta < b.idcoleta; });
}

} // namespace quarvo
