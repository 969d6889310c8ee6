/*
 * Maintains two lists in the database: the ordered prompts of a map and the maps that belong to a
 * group. Changes follow one path: check the right, open a transaction, test the rules against the
 * current rows, write, and confirm; leaving before confirmar keeps nothing. The listar of the
 * prompts is the base for the limit, for new positions, for renumbering and for moves, so its sort
 * order matters to all of them. Both classes filter by the unit taken from the session at
 * construction, while gruposDoMapa looks across units.
 */
#include "core/terminal_tables/map_items.h"

#include "core/session.h"
#include "core/users/rights.h"

#include "core/base/errors.h"
#include "core/db/connection.h"
#include "core/db/transaction.h"

#include <QSqlQuery>

namespace quarvo {

using namespace Qt::StringLiterals;

// Built on the first call and shared afterwards, so callers may keep the reference.
const QList<QPair<QString, QString>>& tiposDeMapa()
{
    static const QList<QPair<QString, QString>> tipos = {
        {u"IT"_s, u"Início de turno"_s}, {u"FT"_s, u"Fim de turno"_s},  {u"PR"_s, u"Produção"_s},
        {u"HM"_s, u"Hora mecânica"_s},   {u"AB"_s, u"Abastecimento"_s}, {u"OU"_s, u"Outros"_s},
    };
    return tipos;
}

namespace {

// Text that is not a number counts as missing too, since toInt gives 0 for it: null, " ", "0" and
// "abc" are all true, "7" is false.
bool semNumero(const QVariant& numero)
{
    return numero.isNull() || numero.toString().trimmed().isEmpty() || numero.toInt() == 0;
}

} // namespace

QList<ApontamentoMapa> ApontamentosDoMapa::listar(int idmapa) const
{
    // idmapaaponta breaks ties between equal ordem values, so the sequence is the same at each
    // reading and mover can rely on neighbours.
    QSqlQuery q = conexao_.executar(u"select idmapaaponta, ordem, origemcoletor, mensagem, origemdados from tbmapaaponta "
                                    "where idmapa = :pidmapa and idunidade = :pidunidade order by ordem, idmapaaponta"_s,
                                    {{u"pidmapa"_s, idmapa}, {u"pidunidade"_s, idunidade_}});
    QList<ApontamentoMapa> itens;
    // A null origin becomes -1, because toInt would turn it into 0, which is a valid origin.
    while (q.next())
        itens.append(
            {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(), q.value(4).isNull() ? -1 : q.value(4).toInt()});
    return itens;
}

// Called before the dialog and again by incluir inside its transaction, as the map may have filled
// up in between. With nine prompts a tenth is accepted; with ten it is refused.
void ApontamentosDoMapa::verificarInclusao(const QVariant& idmapa) const
{
    if (semNumero(idmapa))
        throw Recusa(u"Selecione um mapa para cadastrar um apontamento!"_s);
    if (listar(idmapa.toInt()).size() >= MaximoApontamentosPorMapa)
        throw Recusa(u"Número máximo de apontamentos atingido!"_s);
}

namespace {

void verificarDados(const DadosApontamento& dados)
{
    // origemdados is an index into nomesOrigemDados, so the valid range is 0 to size - 1. The
    // default of -1, meaning nothing chosen, is refused here.
    if (dados.origemdados < 0 || dados.origemdados >= nomesOrigemDados().size())
        throw Recusa(u"Informe a origem dos dados do apontamento."_s);
}

// Shared by incluir and alterar so both store the same form. Any origemcoletor other than "F" is
// saved as "C", and the prompt is cut to 8 characters: "Quilometragem" becomes "Quilomet".
QVariantMap parametrosDosDados(const DadosApontamento& dados)
{
    return {{u"origemcoletor"_s, dados.origemcoletor == u"F"_s ? u"F"_s : u"C"_s},
            {u"mensagem"_s, dados.mensagem.left(8)},
            {u"origemdados"_s, dados.origemdados}};
}

} // namespace

// The unit is copied here, so a later change of unit in the session does not reach this object;
// the rights checks do read the session through the reference.
ApontamentosDoMapa::ApontamentosDoMapa(Conexao& conexao, const SessaoAtual& sessao) : conexao_(conexao), sessao_(sessao), idunidade_(sessao.IdUnidade)
{}

int ApontamentosDoMapa::incluir(int idmapa, const DadosApontamento& dados)
{
    exigirOperacao(conexao_, sessao_, OperacaoRegistro::Incluir);
    verificarDados(dados);
    Transacao transacao(conexao_);
    verificarInclusao(idmapa);
    const QList<ApontamentoMapa> itens = listar(idmapa);
    QVariantMap p = parametrosDosDados(dados);
    p.insert(u"idmapa"_s, idmapa);
    p.insert(u"idunidade"_s, idunidade_);
    // Takes the highest ordem plus one, not the count: after 1, 2 and 5 comes 6. This depends on
    // listar returning the highest last.
    p.insert(u"ordem"_s, itens.isEmpty() ? 1 : itens.last().ordem + 1);
    QSqlQuery q = conexao_.executar(u"insert into tbmapaaponta (idmapa, ordem, origemcoletor, mensagem, origemdados, idunidade) "
                                    "values (:idmapa, :ordem, :origemcoletor, :mensagem, :origemdados, :idunidade)"_s,
                                    p);
    const int id = q.lastInsertId().toInt();
    transacao.confirmar();
    return id;
}

// Leaves ordem and the map untouched. An id that is not in this unit matches no row and raises no
// error.
void ApontamentosDoMapa::alterar(int idmapaaponta, const DadosApontamento& dados)
{
    exigirOperacao(conexao_, sessao_, OperacaoRegistro::Alterar);
    verificarDados(dados);
    Transacao transacao(conexao_);
    QVariantMap p = parametrosDosDados(dados);
    p.insert(u"pidmapaaponta"_s, idmapaaponta);
    p.insert(u"pidunidade"_s, idunidade_);
    conexao_.executar(u"update tbmapaaponta set origemcoletor = :origemcoletor, mensagem = :mensagem, origemdados = :origemdados "
                      "where idmapaaponta = :pidmapaaponta and idunidade = :pidunidade"_s,
                      p);
    transacao.confirmar();
}

// The prompt is deleted by its id; idmapa only selects the list to renumber, so it must be the map
// that prompt belongs to.
void ApontamentosDoMapa::excluir(int idmapa, int idmapaaponta)
{
    exigirOperacao(conexao_, sessao_, OperacaoRegistro::Excluir);
    Transacao transacao(conexao_);
    conexao_.executar(u"delete from tbmapaaponta where idmapaaponta = :pidmapaaponta and idunidade = :pidunidade"_s,
                      {{u"pidmapaaponta"_s, idmapaaponta}, {u"pidunidade"_s, idunidade_}});
    int posicao = 0;
    // The list is read after the delete, in the same transaction, so the gap shows. Removing 2
    // from 1, 2, 3, 4 leaves 1, 3, 4, and only the last two are rewritten, as 2 and 3. posicao
    // must advance for every item, also those already in place.
    for (const ApontamentoMapa& item : listar(idmapa)) {
        if (item.ordem != ++posicao)
            conexao_.executar(u"update tbmapaaponta set ordem = :ordem where idmapaaponta = :pidmapaaponta and idunidade = :pidunidade"_s,
                              {{u"ordem"_s, posicao}, {u"pidmapaaponta"_s, item.idmapaaponta}, {u"pidunidade"_s, idunidade_}});
    }
    transacao.confirmar();
}

void ApontamentosDoMapa::subir(int idmapa, int idmapaaponta)
{
    mover(idmapa, idmapaaponta, -1);
}

void ApontamentosDoMapa::descer(int idmapa, int idmapaaponta)
{
    mover(idmapa, idmapaaponta, +1);
}

// The prompt and its neighbour trade places in the list's order.
void ApontamentosDoMapa::mover(int idmapa, int idmapaaponta, int passo)
{
    exigirOperacao(conexao_, sessao_, OperacaoRegistro::Alterar);
    Transacao transacao(conexao_);
    const QList<ApontamentoMapa> itens = listar(idmapa);
    qsizetype i = 0;
    // An id that is not in the list leaves i equal to the size, which the next test catches.
    while (i < itens.size() && itens[i].idmapaaponta != idmapaaponta)
        ++i;
    const qsizetype vizinho = i + passo;
    // Must come before the test on ordem, which indexes the list. Moving the first item up gives
    // vizinho -1, moving the last one down gives the size; both end quietly.
    if (i == itens.size() || vizinho < 0 || vizinho >= itens.size())
        return;
    // A second limit, on the stored ordem and not the position, since the two can differ: in a
    // list numbered 0 and 1 the second item has a neighbour above, yet its ordem of 1 stops it
    // from moving up.
    if (passo < 0 ? itens[i].ordem <= 1 : (itens[i].ordem >= MaximoApontamentosPorMapa || itens[i].ordem < 0))
        return;
    const QString mudar = u"update tbmapaaponta set ordem = :ordem where idmapaaponta = :pidmapaaponta and idunidade = :pidunidade"_s;
    // Both values come from the list read earlier, so the first update does not affect the second.
    // With ordem 3 and 4, the first leaves both rows at 4 and the second sets the neighbour to 3;
    // the transaction keeps that middle state from being committed.
    conexao_.executar(mudar, {{u"ordem"_s, itens[vizinho].ordem}, {u"pidmapaaponta"_s, itens[i].idmapaaponta}, {u"pidunidade"_s, idunidade_}});
    conexao_.executar(mudar, {{u"ordem"_s, itens[i].ordem}, {u"pidmapaaponta"_s, itens[vizinho].idmapaaponta}, {u"pidunidade"_s, idunidade_}});
    transacao.confirmar();
}

// The join asks for the map in the same unit, so a membership whose map is gone is not listed,
// although verificarInclusao still counts it. The list can therefore be shorter than 20 in a group
// that is full.
QList<MapaDoGrupo> MapasDoGrupo::listar(int idgrupomapa) const
{
    QSqlQuery q = conexao_.executar(u"select tbgrupomapaitens.idmapa, tbmapa.descricao from tbgrupomapaitens "
                                    "inner join tbmapa on tbmapa.idmapa = tbgrupomapaitens.idmapa and tbmapa.idunidade = tbgrupomapaitens.idunidade "
                                    "where tbgrupomapaitens.idgrupomapa = :pidgrupomapa and tbgrupomapaitens.idunidade = :pidunidade "
                                    "order by tbgrupomapaitens.idmapa"_s,
                                    {{u"pidgrupomapa"_s, idgrupomapa}, {u"pidunidade"_s, idunidade_}});
    QList<MapaDoGrupo> mapas;
    while (q.next())
        mapas.append({q.value(0).toInt(), q.value(1).toString()});
    return mapas;
}

void MapasDoGrupo::verificarInclusao(const QVariant& idgrupomapa) const
{
    if (semNumero(idgrupomapa))
        throw Recusa(u"Selecione um grupo para associar um mapa!"_s);
    // Every membership counts, also one whose map is gone.
    QSqlQuery q = conexao_.executar(u"select count(*) from tbgrupomapaitens where idgrupomapa = :pidgrupomapa and idunidade = :pidunidade"_s,
                                    {{u"pidgrupomapa"_s, idgrupomapa.toInt()}, {u"pidunidade"_s, idunidade_}});
    // With 19 memberships one more is accepted; with 20 it is refused.
    if (q.next() && q.value(0).toInt() >= MaximoMapasPorGrupo)
        throw Recusa(u"Número máximo de mapas atingido!"_s);
}

MapasDoGrupo::MapasDoGrupo(Conexao& conexao, const SessaoAtual& sessao) : conexao_(conexao), sessao_(sessao), idunidade_(sessao.IdUnidade) {}

bool MapasDoGrupo::incluir(int idgrupomapa, int idmapa)
{
    exigirOperacao(conexao_, sessao_, OperacaoRegistro::Incluir);
    Transacao transacao(conexao_);
    // The limit is tested before the duplicate, so adding a map that is already in a full group
    // throws Recusa instead of returning false.
    verificarInclusao(idgrupomapa);
    const QVariantMap chave = {{u"pidgrupomapa"_s, idgrupomapa}, {u"pidmapa"_s, idmapa}, {u"pidunidade"_s, idunidade_}};
    QSqlQuery existe = conexao_.executar(u"select count(*) from tbgrupomapaitens where idgrupomapa = :pidgrupomapa and idmapa = :pidmapa "
                                         "and idunidade = :pidunidade"_s,
                                         chave);
    if (existe.next() && existe.value(0).toInt() > 0)
        return false;
    conexao_.executar(u"insert into tbgrupomapaitens (idgrupomapa, idmapa, idunidade) values (:pidgrupomapa, :pidmapa, :pidunidade)"_s, chave);
    transacao.confirmar();
    return true;
}

// Removes the membership only; the map itself stays. A pair that is not there deletes nothing and
// is not an error.
void MapasDoGrupo::excluir(int idgrupomapa, int idmapa)
{
    exigirOperacao(conexao_, sessao_, OperacaoRegistro::Excluir);
    Transacao transacao(conexao_);
    conexao_.executar(u"delete from tbgrupomapaitens where idgrupomapa = :pidgrupomapa and idmapa = :pidmapa and idunidade = :pidunidade"_s,
                      {{u"pidgrupomapa"_s, idgrupomapa}, {u"pidmapa"_s, idmapa}, {u"pidunidade"_s, idunidade_}});
    transacao.confirmar();
}

// Each entry reads as number and description, such as "3 - Colheita", sorted by group number. The
// list is empty when the map is in no group, and a membership whose group is gone is left out by
// the join.
QStringList gruposDoMapa(Conexao& conexao, int idmapa)
{
    QSqlQuery q = conexao.executar(u"select tbgrupomapa.idgrupomapa, tbgrupomapa.descricao from tbgrupomapaitens "
                                   "inner join tbgrupomapa on tbgrupomapa.idgrupomapa = tbgrupomapaitens.idgrupomapa "
                                   "where tbgrupomapaitens.idmapa = :pidmapa order by tbgrupomapa.idgrupomapa"_s,
                                   {{u"pidmapa"_s, idmapa}});
    QStringList grupos;
    while (q.next())
        grupos.append(u"%1 - %2"_s.arg(q.value(0).toString(), q.value(1).toString()));
    return grupos;
}

} // namespace quarvo
