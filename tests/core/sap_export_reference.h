/*
 * Prepares and exports records with a separate query for each lookup, trading speed for rules that
 * can be read one by one. preparar lists the candidates of a period with an icon, a status and a
 * check mark; exportar takes that list, reads each checked record again, writes its staging row
 * and marks it as exported. The list is the only state passed between the two, and the caller may
 * change the check marks in between. An export is one transaction, committed or rolled back as a
 * whole.
 */
#pragma once

// A plain per-record implementation of the SAP preparation and export, one
// lookup at a time as the rules are written, to check the engine against
// (tests) and to measure it against (bench).
#include "core/base/errors.h"
#include "core/db/connection.h"

#include <QDateTime>
#include <QSqlQuery>

#include <cmath>

namespace referencia {

using quarvo::Conexao;
using quarvo::Erro;

// Built by position as Linha{id, icon, status}, so the order of the fields matters and marcada
// starts as false. Icons 0, 1 and 2 stand for a usable fuelling, mechanical hour and shift end; 3,
// 4 and 5 for the same types with an error.
struct Linha {
    int idcoleta = 0;
    int icone = 0;
    QString status;
    bool marcada = false;
};

// Keeps a reference to the connection, which must outlive the object. exportar ends with commit or
// rollback on it, so other uncommitted work on the same connection shares that outcome.
class ExportacaoPorRegistro {
public:
    ExportacaoPorRegistro(Conexao& c, int unidade, const QString& login) : c_(c), unidade_(unidade), login_(login) {}

    // Every type permitted; the candidates of the unit from day de to day ate.
    QList<Linha> preparar(const QDate& de, const QDate& ate)
    {
        QList<Linha> linhas;
        // Comparing the first ten characters makes both days inclusive: with ate at 2026-03-02, a
        // record at 23:59 that day is taken and one at 00:00 on the 3rd is not. A null aprovado
        // does not equal 'N' and is left out. The order by time, then id, fixes the order of the
        // list and of the export.
        QSqlQuery cand = c_.executar(QStringLiteral("select idcoleta from tbcoleta where aprovado = 'N' and (ignorado is null or ignorado <> 'S') "
                                                    "and idunidade = :u and left(datahora, 10) >= :de and left(datahora, 10) <= :ate "
                                                    "order by datahora, idcoleta"),
                                     {{QStringLiteral("u"), unidade_},
                                      {QStringLiteral("de"), de.toString(QStringLiteral("yyyy-MM-dd"))},
                                      {QStringLiteral("ate"), ate.toString(QStringLiteral("yyyy-MM-dd"))}});
        // The ids are read out first, so the candidate query is finished before the loop sends its
        // own queries over the same connection.
        QList<int> ids;
        while (cand.next())
            ids << cand.value(0).toInt();
        for (int id : ids) {
            QSqlQuery r = um(QStringLiteral("select * from tbcoleta where idcoleta = :id"), {{QStringLiteral("id"), id}});
            // Empty when the map is unknown in this unit. No branch below matches then, and the
            // record does not appear in the list; shift starts and production drop out the same
            // way.
            const QString tipo = tipoMapa(r.value(QStringLiteral("idmapa")));
            const QString veiculo = r.value(QStringLiteral("idveiculo")).toString();
            const QString quantidade = r.value(QStringLiteral("quantidade")).toString();
            // isValid tells whether a row was found, not whether the name is filled. A vehicle
            // with a null name counts as found and shows an empty name.
            QSqlQuery v = um(QStringLiteral("select nomeveiculo from tbveiculo where idveiculo = :v and idunidade = :u"),
                             {{QStringLiteral("v"), veiculo}, {QStringLiteral("u"), unidade_}});
            const QString naoEncontrado = QStringLiteral("Não encontrado veículo ") + veiculo;
            // A shift end needs consistenciaok to be 'S'; both 'N' and null lead to icon 5.
            if (tipo == QLatin1String("FT")) {
                if (!v.isValid())
                    linhas << Linha{id, 5, naoEncontrado};
                else if (r.value(QStringLiteral("consistenciaok")).toString() != QLatin1String("S"))
                    linhas << Linha{id, 5, QStringLiteral("Fim de turno sem início de turno lançado")};
                else
                    linhas << Linha{id, 2, v.value(0).toString() + QLatin1Char(' ') + quantidade};
            } else if (tipo == QLatin1String("HM")) {
                // With a meter change since the shift start the record is left out silently, with
                // neither a row nor an error.
                if (!v.isValid())
                    linhas << Linha{id, 4, naoEncontrado};
                else if (!trocaDesdeInicio(veiculo, r.value(QStringLiteral("datahora")).toDateTime()))
                    linhas << Linha{id, 1, v.value(0).toString() + QLatin1Char(' ') + quantidade};
            } else if (tipo == QLatin1String("AB")) {
                // The vehicle is tested first, so a record that lacks both vehicle and compartment
                // reports the vehicle.
                QSqlQuery comp = um(QStringLiteral("select nomecompartimento from tbcompartimento where idcompartimento = :c and idunidade = :u"),
                                    {{QStringLiteral("c"), r.value(QStringLiteral("idcompartimento"))}, {QStringLiteral("u"), unidade_}});
                if (!v.isValid())
                    linhas << Linha{id, 3, naoEncontrado};
                else if (!comp.isValid())
                    linhas << Linha{id, 3, QStringLiteral("Não encontrado comparimento ") + r.value(QStringLiteral("idcompartimento")).toString()};
                else
                    linhas << Linha{id, 0, v.value(0).toString() + QLatin1Char('/') + comp.value(0).toString()};
            }
        }
        // Rows with an error icon start unchecked, and exportar passes over them unless the caller
        // checks them.
        for (Linha& l : linhas)
            l.marcada = l.icone < 3;
        return linhas;
    }

    // Exports the checked rows; true when committed.
    bool exportar(QList<Linha>& linhas)
    {
        // A failure does not stop the loop, so later rows still get their own status. The rollback
        // at the end then undoes the rows already written too, so after a false result a status of
        // "OK" does not mean that the row was exported.
        bool falha = false;
        for (Linha& l : linhas) {
            if (!l.marcada)
                continue;
            // Reads the record again, because it may have changed since preparar. One that is
            // already exported, or listed twice, is no longer 'N'; it is skipped, keeps its status
            // and does not count as a failure.
            QSqlQuery r = um(QStringLiteral("select * from tbcoleta where idcoleta = :id and aprovado = 'N' and idunidade = :u"),
                             {{QStringLiteral("id"), l.idcoleta}, {QStringLiteral("u"), unidade_}});
            if (!r.isValid())
                continue;
            const QString tipo = tipoMapa(r.value(QStringLiteral("idmapa")));
            const QString veiculo = r.value(QStringLiteral("idveiculo")).toString();
            const QDateTime quando = r.value(QStringLiteral("datahora")).toDateTime();
            QSqlQuery v = um(QStringLiteral("select nomeveiculo from tbveiculo where idveiculo = :v and idunidade = :u"),
                             {{QStringLiteral("v"), veiculo}, {QStringLiteral("u"), unidade_}});
            if (tipo != QLatin1String("FT") && tipo != QLatin1String("HM") && tipo != QLatin1String("AB"))
                continue;
            if (!v.isValid()) {
                l.status = QStringLiteral("Não encontrado veículo ") + veiculo;
                falha = true;
                continue;
            }
            const QString nome = texto(v.value(0));
            if (tipo == QLatin1String("FT")) {
                // The linked start supplies posicao and the diagram, the shift end its own meter
                // as valorKMhora: a start at 1000 and an end at 1012 are staged as 1000 and 1012.
                // A null idit matches no row, which gives position 0 and an empty diagram.
                QSqlQuery it = um(QStringLiteral("select hodometro, codarg from tbcoleta where idcoleta = :id"),
                                  {{QStringLiteral("id"), r.value(QStringLiteral("idit"))}});
                // Deleting first leaves one staging row per record when it is exported again after
                // an earlier attempt.
                apagar(QStringLiteral("tbhproducao"), l.idcoleta);
                c_.executar(QStringLiteral("insert into tbhproducao (idequipamento, dtapontamento, posicao, valorKMhora, diagrama, statusaprovado, "
                                           "statusSap, usuario, idapontamento) values (:e, :d, :p, :k, :g, 'S', 'N', :u, :id)"),
                            {{QStringLiteral("e"), nome},
                             {QStringLiteral("d"), quando},
                             {QStringLiteral("p"), it.isValid() ? numero(it.value(0)) : 0.0},
                             {QStringLiteral("k"), numero(r.value(QStringLiteral("hodometro")))},
                             {QStringLiteral("g"), texto(it.isValid() ? it.value(1) : QVariant())},
                             {QStringLiteral("u"), login_},
                             {QStringLiteral("id"), l.idcoleta}});
                aprovar(l);
            } else if (tipo == QLatin1String("HM")) {
                // Tested again as in preparar, since a meter change may have been entered
                // meanwhile. The row is passed over without a failure.
                if (trocaDesdeInicio(veiculo, quando))
                    continue;
                apagar(QStringLiteral("tbhmecanica"), l.idcoleta);
                // The hours run from this record to the vehicle's next shift end, strictly later.
                // Without one, an invalid time goes to horas, which returns 0.
                QSqlQuery ft = um(vizinho(QStringLiteral("FT"), QStringLiteral(">"), QStringLiteral("asc")),
                                  {{QStringLiteral("v"), veiculo}, {QStringLiteral("t"), quando}});
                QSqlQuery centro = um(QStringLiteral("select idcentro from tbunidade where idunidade = :u"), {{QStringLiteral("u"), unidade_}});
                c_.executar(QStringLiteral("insert into tbhmecanica (idcentro, dtapontamento, idequipamento, horaapurada, statusaprovado, statussap, "
                                           "usuario, idapontamento) values (:c, :d, :e, :h, 'S', 'N', :u, :id)"),
                            {{QStringLiteral("c"), centro.value(0).toString()},
                             {QStringLiteral("d"), quando},
                             {QStringLiteral("e"), nome},
                             {QStringLiteral("h"), horas(quando, ft.isValid() ? ft.value(0).toDateTime() : QDateTime())},
                             {QStringLiteral("u"), login_},
                             {QStringLiteral("id"), l.idcoleta}});
                aprovar(l);
            } else {
                QSqlQuery comp = um(QStringLiteral("select nomecompartimento from tbcompartimento where idcompartimento = :c and idunidade = :u"),
                                    {{QStringLiteral("c"), r.value(QStringLiteral("idcompartimento"))}, {QStringLiteral("u"), unidade_}});
                if (!comp.isValid()) {
                    l.status = QStringLiteral("Não encontrado compartimento ") + r.value(QStringLiteral("idcompartimento")).toString();
                    falha = true;
                    continue;
                }
                apagar(QStringLiteral("tbccombustivel"), l.idcoleta);
                bool ok = false;
                // Accepts whole numbers only, with blanks around them allowed: "300" passes, while
                // "12.5" and an empty or null quantity fail the export. The row deleted just above
                // comes back with the rollback.
                const qint64 quantidade = r.value(QStringLiteral("quantidade")).toString().trimmed().toLongLong(&ok);
                if (!ok) {
                    l.status = QStringLiteral("Falha ao inserir abastecimento. Mensagem: '%1' não é um valor inteiro válido")
                                   .arg(r.value(QStringLiteral("quantidade")).toString());
                    falha = true;
                    continue;
                }
                QSqlQuery op = um(QStringLiteral("select fator from tboperacao where idoperacao = :o and idunidade = :u"),
                                  {{QStringLiteral("o"), r.value(QStringLiteral("idoperacao"))}, {QStringLiteral("u"), unidade_}});
                // A missing operation and a null or zero factor all count as 1, which also rules
                // out a division by zero. A quantity of 301 with factor 2 is staged as 150.5,
                // because both are turned into double before dividing.
                const qint64 fator = op.isValid() && op.value(0).toLongLong() != 0 ? op.value(0).toLongLong() : 1;
                QSqlQuery col = um(QStringLiteral("select iddeposito from tbcoletor where idcoletor = :c and idunidade = :u"),
                                   {{QStringLiteral("c"), r.value(QStringLiteral("idcoletor"))}, {QStringLiteral("u"), unidade_}});
                // A fuelling has its diagram from the vehicle's latest shift start before it,
                // found by time and not by idit as for shift ends. Without such a start the
                // diagram stays null.
                QSqlQuery it = um(vizinho(QStringLiteral("IT"), QStringLiteral("<"), QStringLiteral("desc")),
                                  {{QStringLiteral("v"), veiculo}, {QStringLiteral("t"), quando}});
                QSqlQuery oleo = um(QStringLiteral("select codigosap from tbtipooleo where idtipooleo = :o and idunidade = :u"),
                                    {{QStringLiteral("o"), r.value(QStringLiteral("idtipooleo"))}, {QStringLiteral("u"), unidade_}});
                const QVariant tipoAbastece = r.value(QStringLiteral("idtipoabastece"));
                c_.executar(QStringLiteral("insert into tbccombustivel (idequipamento, dtapontamento, iddeposito, compartimento, valorabastecido, "
                                           "tipooperacao, diagrama, statusaprovado, statussap, tipooleo, usuario, idapontamento) values "
                                           "(:e, :d, :dep, :c, :v, :t, :g, 'S', 'N', :o, :u, :id)"),
                            {{QStringLiteral("e"), nome},
                             {QStringLiteral("d"), quando},
                             {QStringLiteral("dep"), col.isValid() ? col.value(0) : QVariant()},
                             {QStringLiteral("c"), comp.value(0).toString()},
                             {QStringLiteral("v"), double(quantidade) / double(fator)},
                             {QStringLiteral("t"), tipoAbastece.isNull() ? QString(QLatin1String("")) : tipoAbastece.toString()},
                             {QStringLiteral("g"), it.isValid() ? it.value(1) : QVariant()},
                             {QStringLiteral("o"), texto(oleo.isValid() ? oleo.value(0) : QVariant())},
                             {QStringLiteral("u"), login_},
                             {QStringLiteral("id"), l.idcoleta}});
                aprovar(l);
            }
        }
        if (falha)
            c_.rollback();
        else
            c_.commit();
        return !falha;
    }

    // Hours as a day fraction broken into whole days, hours and minutes.
    static double horas(const QDateTime& de, const QDateTime& ate)
    {
        // A missing or earlier end gives 0. From 06:00 to 08:30:40 the next day there is one whole
        // day plus 9040000 ms: 24 + 2 + 30 / 60 = 26.5. The 40 seconds are dropped, as only full
        // minutes count.
        double dias = ate.isValid() ? double(de.msecsTo(ate)) / 86400000.0 : 0;
        if (dias < 0)
            dias = 0;
        const double inteiros = std::floor(dias);
        // Rounding to whole milliseconds comes before the integer divisions; a fraction that lands
        // just under a full hour would otherwise lose a minute.
        const qint64 msDoDia = qRound64((dias - inteiros) * 86400000.0);
        const double h = inteiros * 24 + double(msDoDia / 3600000) + double((msDoDia % 3600000) / 60000) / 60.0;
        // Goes through text to keep two decimals, so 20 minutes become 0.33.
        return QString::number(h, 'f', 2).toDouble();
    }

private:
    // Returns the query already placed on its first row. Callers use isValid to see whether there
    // was one; further rows are ignored.
    QSqlQuery um(const QString& sql, const QVariantMap& p)
    {
        QSqlQuery q = c_.executar(sql, p);
        q.next();
        return q;
    }
    QString tipoMapa(const QVariant& idmapa)
    {
        QSqlQuery m = um(QStringLiteral("select tipomapa from tbmapa where idmapa = :m and idunidade = :u"),
                         {{QStringLiteral("m"), idmapa}, {QStringLiteral("u"), unidade_}});
        return m.isValid() ? m.value(0).toString() : QString();
    }
    // Builds the query for the nearest record of a type before or after a time: "<" goes with
    // "desc", ">" with "asc". Column 0 is the time and column 1 the diagram. The arguments become
    // part of the SQL text, while the caller binds :v and :t. Equal times are settled by id in the
    // same direction, so the result is repeatable.
    static QString vizinho(const QString& tipo, const QString& comparacao, const QString& ordem)
    {
        return QStringLiteral("select c.datahora, c.codarg from tbcoleta c inner join tbmapa m on m.idmapa = c.idmapa where c.idveiculo = :v "
                              "and m.tipomapa = '%1' and c.datahora %2 :t order by c.datahora %3, c.idcoleta %3 limit 1")
            .arg(tipo, comparacao, ordem);
    }
    bool trocaDesdeInicio(const QString& veiculo, const QDateTime& quando)
    {
        QSqlQuery it = um(vizinho(QStringLiteral("IT"), QStringLiteral("<"), QStringLiteral("desc")),
                          {{QStringLiteral("v"), veiculo}, {QStringLiteral("t"), quando}});
        // Only days count: after a start on 2026-03-02 at 06:00, a change dated that day at 00:00
        // still falls in the range. Without an earlier start the range opens at a very early date,
        // so older changes of the vehicle count as well.
        const QDate desde = it.isValid() ? it.value(0).toDate() : QDate(1899, 12, 30);
        QSqlQuery t = um(QStringLiteral("select idtrocakmhora from tbtrocakmhora where idveiculo = :v and datatroca >= :d1 and datatroca <= :d2"),
                         {{QStringLiteral("v"), veiculo},
                          {QStringLiteral("d1"), QDateTime(desde, QTime(0, 0))},
                          {QStringLiteral("d2"), QDateTime(quando.date(), QTime(0, 0))}});
        return t.isValid();
    }
    // NOT NULL text columns get an empty text for a missing value.
    static QString texto(const QVariant& v) { return v.isNull() ? QString(QLatin1String("")) : v.toString(); }
    // Text that is not a number becomes 0 instead of failing the export: "1012" gives 1012, "12a"
    // gives 0.
    static double numero(const QVariant& v)
    {
        bool ok = false;
        const double n = v.toString().trimmed().toDouble(&ok);
        return ok ? n : 0;
    }
    // A table name cannot be bound as a value, so it is put into the text; the id is bound.
    void apagar(const QString& tabela, int id)
    {
        c_.executar(QStringLiteral("delete from %1 where idapontamento = :id").arg(tabela), {{QStringLiteral("id"), id}});
    }
    // Called after the staging insert, inside the same transaction, so the mark and the staging
    // row stand or fall together.
    void aprovar(Linha& l)
    {
        c_.executar(QStringLiteral("update tbcoleta set aprovado = 'S' where idcoleta = :id"), {{QStringLiteral("id"), l.idcoleta}});
        l.status = QStringLiteral("OK");
    }

    Conexao& c_;
    int unidade_;
    QString login_;
};

} // namespace referencia
