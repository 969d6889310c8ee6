/*
 * Checks collections one at a time with direct queries, storing findings in tbconsistencia,
 * pairing shift starts and ends through idit and idft, and setting consistenciaok on each record.
 * consistir runs verificar for the ids in the order given and commits once at the end. That order
 * matters, because links written for one record are read when a later one is checked. estado then
 * turns flags, links and findings into sorted lines, so the results of two runs can be compared as
 * plain lists.
 */
#pragma once

// A plain per-record implementation of the consistency rules, one lookup at
// a time as the rules are written, to check the engine against (tests) and
// to measure it against (bench).
#include "core/base/errors.h"
#include "core/db/connection.h"

#include <QDateTime>
#include <QSqlQuery>

#include <optional>

namespace referencia {

using quarvo::Conexao;
using quarvo::Erro;

// Goes through text so that numeric and character columns are read alike: " 00012345 " gives
// 12345. Null, empty or non-numeric values give nullopt, where toInt would give a 0 that looks
// like a real reading.
inline std::optional<qint64> inteiro(const QVariant& v)
{
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

class PorRegistro {
public:
    PorRegistro(Conexao& c, int unidade) : c_(c), unidade_(unidade) {}

    // An exception from verificar leaves the loop before the commit, so the caller has to decide
    // what happens to the work already done on the connection.
    void consistir(const QList<int>& ids)
    {
        for (int id : ids)
            verificar(id);
        c_.commit();
    }

private:
    // Leaves the query on its first row. Without a row, isValid() is false and value() gives an
    // invalid QVariant, which toInt() turns into 0; callers test isValid() where the difference
    // matters.
    QSqlQuery um(const QString& sql, const QVariantMap& p)
    {
        QSqlQuery q = c_.executar(sql, p);
        q.next();
        return q;
    }
    // Texts are cut to 100 characters before they are stored. With marca false the finding is
    // recorded but does not fail the record, and the "or" keeps such a finding from undoing an
    // earlier failure.
    void achado(int id, const QString& texto, bool marca = true)
    {
        c_.executar(QStringLiteral("insert into tbconsistencia (idcoleta, consistencia) values (:id, :t)"),
                    {{QStringLiteral("id"), id}, {QStringLiteral("t"), texto.left(100)}});
        marcado_ = marcado_ || marca;
    }
    // The SQL passed in has to use both :v and :u, since both are bound on each call.
    bool existe(const QString& sql, const QVariant& valor)
    {
        QSqlQuery q = c_.executar(sql, {{QStringLiteral("v"), valor}, {QStringLiteral("u"), unidade_}});
        return q.next();
    }
    // Decides whether an odometer mismatch is explained by a recorded replacement. Both bounds are
    // cut to midnight: readings from 02/03 18:00 to 03/03 06:00 search from 02/03 00:00 to 03/03
    // 00:00, so a replacement dated on either day is found. The earliest one in the range is
    // reported without failing the record; with none, the mismatch fails it.
    void odometro(int id, const QString& veiculo, const QDateTime& desde, const QDateTime& ate, const QString& atual, const QString& ultimo)
    {
        QSqlQuery t = c_.executar(QStringLiteral("select valoranterior, novovalor from tbtrocakmhora where idveiculo = :v and datatroca >= :d1 "
                                                 "and datatroca <= :d2 order by datatroca, idtrocakmhora"),
                                  {{QStringLiteral("v"), veiculo},
                                   {QStringLiteral("d1"), QDateTime(desde.date(), QTime(0, 0))},
                                   {QStringLiteral("d2"), QDateTime(ate.date(), QTime(0, 0))}});
        if (t.next())
            achado(id, QStringLiteral("Troca do hodômetro. Valor anterior: %1. Valor atual: %2").arg(t.value(0).toInt()).arg(t.value(1).toInt()),
                   false);
        else
            achado(
                id,
                QStringLiteral("Valor digitado no campo hodômetro é DIFERENTE ao ultimo valor informado. Atual: %1. Último: %2").arg(atual, ultimo));
    }

    void verificar(int id)
    {
        marcado_ = false;
        // Findings of an earlier check go first, so checking a record twice does not duplicate
        // them.
        c_.executar(QStringLiteral("delete from tbconsistencia where idcoleta = :id"), {{QStringLiteral("id"), id}});
        // For an id that does not exist all values read as null, no branch below adds a finding,
        // and the final update touches no row.
        QSqlQuery r = um(QStringLiteral("select * from tbcoleta where idcoleta = :id"), {{QStringLiteral("id"), id}});
        const QString veiculo = r.value(QStringLiteral("idveiculo")).toString().trimmed();
        const QDateTime quando = r.value(QStringLiteral("datahora")).toDateTime();
        const QString hodometro = r.value(QStringLiteral("hodometro")).toString();
        QSqlQuery mapa = um(QStringLiteral("select tipomapa from tbmapa where idmapa = :m and idunidade = :u"),
                            {{QStringLiteral("m"), r.value(QStringLiteral("idmapa"))}, {QStringLiteral("u"), unidade_}});
        // Stays empty when the map is not in this unit. The IT, FT and AB rules are then skipped
        // and only the general checks further down apply.
        const QString tipo = mapa.isValid() ? mapa.value(0).toString() : QString();
        // Template for the nearest record of the same vehicle: %1 filters the map type, %2 is the
        // direction in time and %3 the matching sort order. With ">" and "asc" it finds the next
        // record, with "<" and "desc" the previous one. The comparison is strict, so a record at
        // the same moment is not a neighbour. Results are read by position, so the column order
        // must stay.
        const QString vizinho = QStringLiteral("select c.idcoleta, m.tipomapa, c.hodometro, c.datahora, c.idit, c.idft from tbcoleta c "
                                               "inner join tbmapa m on m.idmapa = c.idmapa where c.idveiculo = :v and %1 and c.datahora %2 :t "
                                               "order by c.datahora %3, c.idcoleta %3 limit 1");
        const QVariantMap pv{{QStringLiteral("v"), veiculo}, {QStringLiteral("t"), quando}};

        if (tipo == QLatin1String("IT") && !veiculo.isEmpty()) {
            // Looks for starts as well as ends, so that a second start breaks the pair. With
            // starts at 06:00 and 08:00 and an end at 17:00, the 06:00 start finds the 08:00 one
            // and is reported; searching for ends alone would pair it with 17:00.
            QSqlQuery prox = um(vizinho.arg(QStringLiteral("m.tipomapa in ('IT','FT')"), QStringLiteral(">"), QStringLiteral("asc")), pv);
            if (!prox.isValid() || prox.value(1).toString() != QLatin1String("FT")) {
                achado(id, QStringLiteral("Início de Turno sem Fim de Turno associado"));
            } else {
                const int meuFt = r.value(QStringLiteral("idft")).toInt();
                const int fim = prox.value(0).toInt();
                // An existing link to another record is reported, not replaced. If idft is 7 and
                // the nearest end is now 9, the finding is added and the links stay as they are.
                if (meuFt != 0 && meuFt != fim) {
                    achado(id, QStringLiteral("Fim de turno lançado após consistência de dados em ordem errada"));
                } else {
                    if (prox.value(5).toInt() == 0)
                        c_.executar(QStringLiteral("update tbcoleta set idit = :a where idcoleta = :b"),
                                    {{QStringLiteral("a"), id}, {QStringLiteral("b"), fim}});
                    if (meuFt == 0)
                        c_.executar(QStringLiteral("update tbcoleta set idft = :a where idcoleta = :b"),
                                    {{QStringLiteral("a"), fim}, {QStringLiteral("b"), id}});
                    QSqlQuery ant = um(vizinho.arg(QStringLiteral("m.tipomapa = 'FT'"), QStringLiteral("<"), QStringLiteral("desc")), pv);
                    if (ant.isValid()) {
                        const auto u = inteiro(ant.value(2)), a = inteiro(hodometro);
                        // A start should repeat the reading of the previous end, so a difference
                        // in either direction counts: 12345 followed by 12400 is already a
                        // mismatch. If either value is not a number, the comparison is skipped.
                        if (u && a && *u != *a)
                            odometro(id, veiculo, ant.value(3).toDateTime(), quando, hodometro, ant.value(2).toString());
                    }
                }
            }
        } else if (tipo == QLatin1String("FT") && !veiculo.isEmpty()) {
            QSqlQuery ant = um(vizinho.arg(QStringLiteral("m.tipomapa in ('IT','FT')"), QStringLiteral("<"), QStringLiteral("desc")), pv);
            // The texts of this case and the next differ only in the capital of "Início". estado
            // compares exact text, so the spelling has to stay as it is.
            if (!ant.isValid()) {
                achado(id, QStringLiteral("Fim de Turno sem início de Turno associado"));
            } else if (ant.value(1).toString() != QLatin1String("IT")) {
                achado(id, QStringLiteral("Fim de Turno sem Início de Turno associado"));
            } else {
                const int meuIt = r.value(QStringLiteral("idit")).toInt();
                const int inicio = ant.value(0).toInt();
                if (meuIt != 0 && meuIt != inicio) {
                    achado(id, QStringLiteral("Fim de turno lançado após consistência de dados em ordem errada"));
                } else {
                    if (ant.value(5).toInt() == 0)
                        c_.executar(QStringLiteral("update tbcoleta set idft = :a where idcoleta = :b"),
                                    {{QStringLiteral("a"), id}, {QStringLiteral("b"), inicio}});
                    if (meuIt == 0)
                        c_.executar(QStringLiteral("update tbcoleta set idit = :a where idcoleta = :b"),
                                    {{QStringLiteral("a"), inicio}, {QStringLiteral("b"), id}});
                    const auto a = inteiro(hodometro), i = inteiro(ant.value(2));
                    // Stricter than the start branch: an empty or non-numeric reading on either
                    // side throws, which ends the whole run and not just this record. The link
                    // updates above have already been executed by then.
                    if (!a || !i)
                        throw Erro(QStringLiteral("leitura inválida"));
                    // Within a shift the reading may stay equal or grow. From 12345 to 12345
                    // passes, while 12300 is checked for a replacement.
                    if (*a < *i)
                        odometro(id, veiculo, ant.value(3).toDateTime(), quando, hodometro, ant.value(2).toString());
                }
            }
        } else if (tipo == QLatin1String("AB")) {
            const int comp = r.value(QStringLiteral("idcompartimento")).toInt();
            QSqlQuery cap = um(QStringLiteral("select capacidade from tbcompartimento where idcompartimento = :c and idunidade = :u"),
                               {{QStringLiteral("c"), comp}, {QStringLiteral("u"), unidade_}});
            // A compartment that is missing from the unit is skipped here, because the reference
            // table below reports it.
            if (comp > 0 && cap.isValid()) {
                // A null, unreadable or zero capacity means no limit, leaving only the check that
                // the quantity is a number. With a capacity of 300, 300 passes and 301 is
                // reported.
                const qint64 capacidade = inteiro(cap.value(0)).value_or(0);
                const auto quantidade = inteiro(r.value(QStringLiteral("quantidade")));
                if (!quantidade)
                    achado(id, QStringLiteral("Valor informado na quantidade abastecida é inválida"));
                else if (capacidade > 0 && *quantidade > capacidade)
                    achado(id, QStringLiteral("Abastecimento superior ao limite de capacidade do compartimento"));
            }
        }

        const QString apontador = r.value(QStringLiteral("idapontador")).toString().trimmed();
        // Uses the tipocoleta stored in the record, not the type of its map, so the two can lead
        // to different rules for one record.
        if (r.value(QStringLiteral("codarg")).toString().trimmed().isEmpty()
            && r.value(QStringLiteral("tipocoleta")).toString().trimmed() == QLatin1String("IT"))
            achado(id, QStringLiteral("Não foi informado objeto de custo. "));
        const bool apontadorExiste =
            !apontador.isEmpty() && existe(QStringLiteral("select 1 from tbapontador where idapontador = :v and idunidade = :u"), apontador);
        // Responsibility is checked only for an apontador that exists in the unit, so an unknown
        // one gets just the "not found" finding below. The count query returns a row even when
        // nothing matches, so its value can be read directly.
        if (apontadorExiste && r.value(QStringLiteral("idcoletor")).toInt() > 0) {
            QSqlQuery t = um(QStringLiteral("select count(*) from tbresponsavel where idcoletor = :c and idapontador = :a"),
                             {{QStringLiteral("c"), r.value(QStringLiteral("idcoletor"))}, {QStringLiteral("a"), apontador}});
            if (t.value(0).toInt() == 0)
                achado(id, QStringLiteral("Apontador informado não é responsável pelo coletor."));
        }
        if (!apontador.isEmpty() && !apontadorExiste)
            achado(id, QStringLiteral("Não encontrado apontador. "));
        // One row per reference column: where its value comes from, how to look it up and what to
        // report. With comNumero set the id is added to the text, so a missing compartment 7 reads
        // "Não encontrado compartimento 7". The column idtipoabastece is looked up under a
        // different name, idabastece.
        const struct {
            const char* coluna;
            const char* sql;
            const char* texto;
            bool comNumero;
        } refs[] = {
            {"idtipomaterial", "select 1 from tbtipomaterial where idtipomaterial = :v and idunidade = :u", "Não encontrado tipo de material. ",
             false},
            {"idlocal", "select 1 from tblocaloperacao where idlocal = :v and idunidade = :u", "Não encontrado local de operação ", true},
            {"idoperacao", "select 1 from tboperacao where idoperacao = :v and idunidade = :u", "Não encontrado operação ", true},
            {"idtipoabastece", "select 1 from tbtipoabastece where idabastece = :v and idunidade = :u", "Não encontrado tipo de abastecimento ",
             true},
            {"idcompartimento", "select 1 from tbcompartimento where idcompartimento = :v and idunidade = :u", "Não encontrado compartimento ", true},
        };
        for (const auto& ref : refs) {
            const int v = r.value(QString::fromLatin1(ref.coluna)).toInt();
            // Zero, null or negative means that no reference was given, which is not a finding.
            if (v > 0 && !existe(QString::fromLatin1(ref.sql), v))
                achado(id, QString::fromUtf8(ref.texto) + (ref.comNumero ? QString::number(v) : QString()));
        }
        if (!veiculo.isEmpty() && !existe(QStringLiteral("select 1 from tbveiculo where idveiculo = :v and idunidade = :u"), veiculo))
            achado(id, QStringLiteral("Não encontrado veículo. "));
        // Has to come after the last achado call, since marcado_ sums up the findings of the whole
        // record: N if at least one of them counted as a failure, otherwise S.
        c_.executar(QStringLiteral("update tbcoleta set consistenciaok = :ok where idcoleta = :id"),
                    {{QStringLiteral("ok"), marcado_ ? QStringLiteral("N") : QStringLiteral("S")}, {QStringLiteral("id"), id}});
    }

    Conexao& c_;
    int unidade_;
    // Belongs to the record being checked: verificar resets it at the start, achado raises it, and
    // the final update stores it.
    bool marcado_ = false;
};

// Every record's flag and links and every finding, as comparable lines.
inline QStringList estado(Conexao& c)
{
    QStringList linhas;
    // A record that was never checked shows "-", which keeps it apart from S and N. Record 12
    // failed and linked to end 15 becomes "12 N it=0 ft=15".
    QSqlQuery q =
        c.executar(QStringLiteral("select idcoleta, ifnull(consistenciaok, '-'), ifnull(idit, 0), ifnull(idft, 0) from tbcoleta order by idcoleta"));
    while (q.next())
        linhas
            << QStringLiteral("%1 %2 it=%3 ft=%4").arg(q.value(0).toInt()).arg(q.value(1).toString()).arg(q.value(2).toInt()).arg(q.value(3).toInt());
    // Sorted by text within each record, so two runs that store the same findings in a different
    // order still give equal lists.
    QSqlQuery a = c.executar(QStringLiteral("select idcoleta, consistencia from tbconsistencia order by idcoleta, consistencia"));
    while (a.next())
        linhas << QStringLiteral("%1: %2").arg(a.value(0).toInt()).arg(a.value(1).toString());
    return linhas;
}

} // namespace referencia
