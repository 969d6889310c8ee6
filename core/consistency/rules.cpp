/*
 * Holds the data and the rules that the recorded check and the preview share. A Dados loads the
 * unit's reference tables once, when built; lerRegistros then replaces the records, links and
 * vehicle history with those of the given ids, and has to run before a rule looks at them. The
 * rules only read Dados and report through the callback, whose second argument says whether the
 * finding marks the record as failed.
 */
#include "core/consistency/rules.h"

#include "core/base/text/dates.h"
#include "core/db/connection.h"
#include "core/session.h"

#include <algorithm>

namespace quarvo::consistencia {

Dados::Dados(Conexao& c, const SessaoAtual& sessao) : hint_(sessao.HintNolock)
{
    const QString& hint = hint_;
    const QVariantMap unidade{{QStringLiteral("pidunidade"), sessao.IdUnidade}};
    // Map kinds are trimmed because the checks compare them exactly with codes such as "IT".
    c.percorrer(QStringLiteral("select idmapa, tipomapa from tbmapa %1 where idunidade = :pidunidade").arg(hint), unidade,
                [&](QSqlQuery& q) { tiposMapa.insert(q.value(0).toInt(), q.value(1).toString().trimmed()); });
    // Each statement is paired with the set it fills, so one loop serves all these tables; "%1"
    // takes the lock hint.
    const struct {
        const char* sql;
        QSet<qint64>* destino;
    } codigos[] = {
        {"select idtipomaterial from tbtipomaterial %1 where idunidade = :pidunidade", &tiposMaterial},
        {"select idlocal from tblocaloperacao %1 where idunidade = :pidunidade", &locais},
        {"select idoperacao from tboperacao %1 where idunidade = :pidunidade", &operacoes},
        {"select idabastece from tbtipoabastece %1 where idunidade = :pidunidade", &tiposAbastece},
    };
    for (const auto& codigo : codigos)
        c.percorrer(QString::fromLatin1(codigo.sql).arg(hint), unidade, [&](QSqlQuery& q) { codigo.destino->insert(q.value(0).toLongLong()); });
    // The capacity stays text here and is parsed where a fuelling is checked, so an unreadable one
    // does not stop the load.
    c.percorrer(QStringLiteral("select idcompartimento, capacidade from tbcompartimento %1 where idunidade = :pidunidade").arg(hint), unidade,
                [&](QSqlQuery& q) { compartimentos.insert(q.value(0).toLongLong(), q.value(1).toString()); });
    // Codes are stored through chaveCodigo, and the lookups must use it too, or a registered code
    // would be reported as not found.
    c.percorrer(QStringLiteral("select idapontador from tbapontador %1 where idunidade = :pidunidade").arg(hint), unidade,
                [&](QSqlQuery& q) { apontadores.insert(chaveCodigo(q.value(0).toString())); });
    c.percorrer(QStringLiteral("select idveiculo from tbveiculo %1 where idunidade = :pidunidade").arg(hint), unidade,
                [&](QSqlQuery& q) { veiculos.insert(chaveCodigo(q.value(0).toString())); });
    // Collector and annotator form one key, such as "12|" followed by the annotator's code. The
    // number comes first, so the first bar always ends it and two different pairs cannot share a
    // key. This table is read without a unit filter.
    c.percorrer(QStringLiteral("select idcoletor, idapontador from tbresponsavel %1").arg(hint), {}, [&](QSqlQuery& q) {
        responsaveis.insert(QString::number(q.value(0).toInt()) + QLatin1Char('|') + chaveCodigo(q.value(1).toString()));
    });
}

Dados::Dados(Conexao& c, const SessaoAtual& sessao, const QList<int>& ids) : Dados(c, sessao)
{
    lerRegistros(c, ids);
}

// May be called again for each part of a run: everything tied to the previous records is dropped,
// while the reference tables stay. With selecaoDeIds the records are read in one statement through
// that subquery; without it, in several statements over lists of ids.
void Dados::lerRegistros(Conexao& c, const QList<int>& ids, const QString& selecaoDeIds)
{
    registros.clear();
    idit.clear();
    idft.clear();
    iditZero.clear();
    idftZero.clear();
    turnos.clear();
    trocas.clear();
    const QString& hint = hint_;
    // Statements whose "%1" takes the list of placeholders of one part.
    auto comLista = [&](const QString& sql) { return sql.arg(hint, QStringLiteral("%1")); };

    // "%1" is the lock hint and "%2" the ids. comLista puts a literal "%1" in place of "%2", which
    // the part reader then fills with its placeholders; both arguments go in at one pass, so that
    // new "%1" is not replaced by the hint. The columns are read by position below, so their order
    // must not change alone.
    const QString leitura = QStringLiteral("select idcoleta, idmapa, tipocoleta, idveiculo, ")
        + c.dialeto().dataHoraEmDigitos(QStringLiteral("datahora"))
        + QStringLiteral(", hodometro, quantidade, codarg, idapontador, idcoletor, idtipomaterial, idlocal, idoperacao, idtipoabastece, "
                         "idcompartimento, idit, idft from tbcoleta %1 where idcoleta in (%2)");
    // The values follow the field order of Registro, and datahora arrives as digits that
    // momentoDosDigitos turns back into a moment.
    const auto lerRegistro = [&](const LinhaLida& l) {
        const auto n = [&](int coluna) { return int(l.inteiro(coluna)); };
        Registro r{n(0),
                   n(1),
                   l.texto(2).trimmed(),
                   l.texto(3).trimmed(),
                   momentoDosDigitos(l.inteiro(4)),
                   l.texto(5),
                   l.texto(6),
                   l.texto(7),
                   l.texto(8).trimmed(),
                   n(9),
                   n(10),
                   n(11),
                   n(12),
                   n(13),
                   n(14)};
        idit.insert(r.idcoleta, n(15));
        idft.insert(r.idcoleta, n(16));
        // Tells a link stored as 0 from a null one. The final update gives 0 back to the first and
        // sends -1, no value, for the second.
        if (n(15) == 0 && !l.nulo(15))
            iditZero.insert(r.idcoleta);
        if (n(16) == 0 && !l.nulo(16))
            idftZero.insert(r.idcoleta);
        // The id is copied out first because r is moved from in the next statement.
        const int id = r.idcoleta;
        registros.emplace(id, std::move(r));
    };
    registros.reserve(ids.size());
    if (selecaoDeIds.isEmpty())
        c.lerLinhasEmPartes(comLista(leitura), QVariantList(ids.cbegin(), ids.cend()), {}, lerRegistro);
    else
        c.lerLinhas(leitura.arg(hint, selecaoDeIds), {}, lerRegistro);

    // Shift records and meter changes of the vehicles under check, in every unit.
    MomentosDosVeiculos momentos;
    // Collects the moments at which each vehicle has records, which decide the history to load.
    // Records without a vehicle need none.
    for (const Registro& r : std::as_const(registros))
        if (!r.idveiculo.isEmpty())
            momentos[r.idveiculo].incluir(r.datahora);
    carregar(c, hint, momentos);
    for (const QList<Turno>& lista : std::as_const(turnos))
        for (const Turno& t : lista)
            if (!idit.contains(t.idcoleta)) {
                // Shifts outside the ids being checked bring their own links, so the pairing rules
                // can look up either side. A shift already read as a record keeps the links read
                // above.
                idit.insert(t.idcoleta, t.idit);
                idft.insert(t.idcoleta, t.idft);
            }
}

// Explains a reading that does not fit the earlier one. A meter change found between the two days
// gives a note that does not mark the record; otherwise the difference is a marking finding. The
// days are compared without their times.
void odometro(const Dados& d, const Registro& r, const QDateTime& desde, const QString& ultimo, const Constatar& constatar)
{
    if (const auto troca = d.primeiraTroca(r.idveiculo, desde.date(), r.datahora.date()))
        constatar(TrocaHodometro.arg(troca->valoranterior).arg(troca->novovalor), false);
    else
        constatar(Diferente.arg(r.hodometro, ultimo), true);
}

// Compares a shift start with the vehicle's last shift end. Any difference counts, upwards too:
// after an end at 1500, a start at 1510 is passed to odometro, one at 1500 is not. Without an
// earlier end, or with an unreadable reading, there is nothing to compare.
void continuidadeAposFim(const Dados& d, const Registro& r, const Constatar& constatar)
{
    const Turno* anterior = d.turnoAnterior(r.idveiculo, r.datahora, QStringLiteral("FT"));
    if (!anterior)
        return;
    const auto ultimo = inteiro(anterior->hodometro), atual = inteiro(r.hodometro);
    if (!ultimo || !atual || *ultimo == *atual)
        return;
    odometro(d, r, anterior->datahora, anterior->hodometro, constatar);
}

// The checks are independent, so one record can give several findings, in this order. An empty
// code or an id of 0 or less counts as not given and is not looked up.
void verificarReferencias(const Dados& d, const Registro& r, const Constatar& constatar)
{
    // The kind tested is the record's own tipocoleta, not that of its map. The preview recognises
    // this finding by its text, so ObjetoDeCusto must be passed unchanged.
    if (r.codarg.trimmed().isEmpty() && r.tipocoleta == QLatin1String("IT"))
        constatar(ObjetoDeCusto, true);
    const bool temApontador = !r.idapontador.isEmpty();
    const bool apontadorExiste = temApontador && d.apontadores.contains(chaveCodigo(r.idapontador));
    // Asked only of an annotator that exists, so an unknown one gives the finding below and not
    // both.
    if (apontadorExiste && r.idcoletor > 0 && !d.responsaveis.contains(QString::number(r.idcoletor) + QLatin1Char('|') + chaveCodigo(r.idapontador)))
        constatar(QStringLiteral("Apontador informado não é responsável pelo coletor."), true);
    if (temApontador && !apontadorExiste)
        constatar(QStringLiteral("Não encontrado apontador. "), true);
    if (r.idtipomaterial > 0 && !d.tiposMaterial.contains(r.idtipomaterial))
        constatar(QStringLiteral("Não encontrado tipo de material. "), true);
    if (r.idlocal > 0 && !d.locais.contains(r.idlocal))
        constatar(QStringLiteral("Não encontrado local de operação %1").arg(r.idlocal), true);
    if (r.idoperacao > 0 && !d.operacoes.contains(r.idoperacao))
        constatar(QStringLiteral("Não encontrado operação %1").arg(r.idoperacao), true);
    if (r.idtipoabastece > 0 && !d.tiposAbastece.contains(r.idtipoabastece))
        constatar(QStringLiteral("Não encontrado tipo de abastecimento %1").arg(r.idtipoabastece), true);
    // The fuelling checks pass over a compartment that is not in the table, so it is reported here
    // alone.
    if (r.idcompartimento > 0 && !d.compartimentos.contains(r.idcompartimento))
        constatar(QStringLiteral("Não encontrado compartimento %1").arg(r.idcompartimento), true);
    if (!r.idveiculo.isEmpty() && !d.veiculos.contains(chaveCodigo(r.idveiculo)))
        constatar(QStringLiteral("Não encontrado veículo. "), true);
}

} // namespace quarvo::consistencia
