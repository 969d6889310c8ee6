/*
 * Loads a unit's registers into memory and checks record values against the SAP staging columns
 * before anything is written there. CadastrosDaUnidade fills its three hashes with one query each,
 * so later look-ups need no database. LargurasDoSap asks the server for the column widths once,
 * and valorMaiorQueOSap compares each record with them; avisoNomeDoVeiculoParaOSap makes the same
 * comparison for a single name. trocaDesdeUltimoInicio works only on the vehicle history it is
 * given.
 */
#include "core/sapexport/unit_records.h"

#include "core/db/connection.h"
#include "core/session.h"

#include <QSqlQuery>

namespace quarvo {

CadastrosDaUnidade::CadastrosDaUnidade(Conexao& c, const SessaoAtual& sessao)
{
    const QVariantMap unidade{{QStringLiteral("pidunidade"), sessao.IdUnidade}};
    const QString& hint = sessao.HintNolock;
    // The hint is part of the SQL text and cannot be bound, so arg inserts it; the unit stays a
    // bound value.
    c.percorrer(QStringLiteral("select idmapa, tipomapa from tbmapa %1 where idunidade = :pidunidade").arg(hint), unidade,
                [&](QSqlQuery& q) { tiposMapa.insert(q.value(0).toInt(), q.value(1).toString().trimmed()); });
    // Keys pass through chaveCodigo, as they do in nomeVeiculo(); both must use the same form or
    // look-ups miss. If two codes give one key, the later row wins.
    c.percorrer(QStringLiteral("select idveiculo, nomeveiculo from tbveiculo %1 where idunidade = :pidunidade").arg(hint), unidade,
                [&](QSqlQuery& q) { veiculos.insert(chaveCodigo(q.value(0).toString()), q.value(1).toString()); });
    c.percorrer(QStringLiteral("select idcompartimento, nomecompartimento from tbcompartimento %1 where idunidade = :pidunidade").arg(hint), unidade,
                [&](QSqlQuery& q) { compartimentos.insert(q.value(0).toLongLong(), q.value(1).toString()); });
}

int larguraDaColuna(Conexao& c, const char* tabela, const char* coluna)
{
    QSqlQuery q = c.executar(c.dialeto().consultaLarguraColuna(),
                             {{QStringLiteral("tabela"), QString::fromLatin1(tabela)}, {QStringLiteral("coluna"), QString::fromLatin1(coluna)}});
    return q.next() && !q.value(0).isNull() ? q.value(0).toInt() : -1;
}

LargurasDoSap::LargurasDoSap(Conexao& c)
    : equipamentoProducao(larguraDaColuna(c, "tbhproducao", "idequipamento")),
      equipamentoMecanica(larguraDaColuna(c, "tbhmecanica", "idequipamento")),
      equipamentoCombustivel(larguraDaColuna(c, "tbccombustivel", "idequipamento")),
      tipoOperacao(larguraDaColuna(c, "tbccombustivel", "tipooperacao"))
{}

QString valorMaiorQueOSap(const LargurasDoSap& larguras, const QString& tipoMapa, const QString& nomeVeiculo, const QString& tipoAbastecimento)
{
    // Any type other than "FT" and "HM" is measured against the fuel table.
    const int equipamento = tipoMapa == QLatin1String("FT") ? larguras.equipamentoProducao
        : tipoMapa == QLatin1String("HM")                   ? larguras.equipamentoMecanica
                                                            : larguras.equipamentoCombustivel;
    // Trailing blanks are dropped by the server, not refused.
    const QString nome = nomeVeiculo.trimmed();
    // A width of -1 skips the check. With a width of 18, a name of 20 characters is reported and
    // one of 18 passes.
    if (equipamento > 0 && nome.size() > equipamento)
        return QStringLiteral("Nome do veículo %1 com %2 caracteres: o campo idequipamento do SAP aceita %3")
            .arg(nome)
            .arg(nome.size())
            .arg(equipamento);
    if (tipoMapa == QLatin1String("AB") && larguras.tipoOperacao > 0 && tipoAbastecimento.size() > larguras.tipoOperacao)
        return QStringLiteral("Tipo de abastecimento %1 com %2 caracteres: o campo tipooperacao do SAP aceita %3")
            .arg(tipoAbastecimento)
            .arg(tipoAbastecimento.size())
            .arg(larguras.tipoOperacao);
    return {};
}

QString avisoNomeDoVeiculoParaOSap(Conexao& c, const QString& nomeVeiculo)
{
    const LargurasDoSap larguras(c);
    int menor = -1;
    // Takes the smallest known width: 18, -1 and 12 give 12. If none is known, menor stays -1 and
    // there is no warning.
    for (const int largura : {larguras.equipamentoProducao, larguras.equipamentoMecanica, larguras.equipamentoCombustivel})
        if (largura > 0 && (menor < 0 || largura < menor))
            menor = largura;
    if (menor < 0 || nomeVeiculo.trimmed().size() <= menor)
        return {};
    return QStringLiteral("O nome do veículo tem %1 caracteres, e o campo idequipamento das tabelas do SAP aceita %2: "
                          "os apontamentos deste veículo não poderão ser exportados para o SAP enquanto o nome não for encurtado.")
        .arg(nomeVeiculo.trimmed().size())
        .arg(menor);
}

bool trocaDesdeUltimoInicio(const HistoricoVeiculos& historico, const QString& idveiculo, const QDateTime& datahora)
{
    const Turno* inicio = historico.turnoAnterior(idveiculo, datahora, QStringLiteral("IT"));
    // Without a shift start the look-up's day is the calendar's zero.
    const QDate desde = inicio ? inicio->datahora.date() : QDate(1899, 12, 30);
    // Only dates are passed, so the time of day plays no part: a change registered later on the
    // record's own day counts too.
    return historico.primeiraTroca(idveiculo, desde, datahora.date()).has_value();
}

} // namespace quarvo
