#include "core/terminal_tables/datasets.h"

#include "core/base/errors.h"
#include "core/data/data_module.h"
#include "core/db/connection.h"
#include "core/session.h"
#include "core/terminal_tables/collectors.h"

namespace quarvo {

using namespace Qt::StringLiterals;

namespace {

// After a saved edit changed the number, the rows that refer to it follow,
// in the same transaction; the write of the row itself went first, so a
// number refused by the table moves nothing.
void moverAoRenumerar(Dados& dados, const Dataset& ds, const QString& coluna, const QStringList& tabelas)
{
    const QVariant lido = ds.valorLido(coluna);
    const QVariant numero = ds.valor(coluna);
    if (lido.isNull() || numero.toInt() == lido.toInt())
        return;
    for (const QString& tabela : tabelas)
        dados.conexao().executar(u"update %1 set %2 = :novo where %2 = :antigo"_s.arg(tabela, coluna),
                                 {{u"novo"_s, numero.toInt()}, {u"antigo"_s, lido.toInt()}});
}

} // namespace

void declararDatasetsTerminal(Dados& dados)
{
    {
        auto d = porCodigoNaUnidade(u"tbColetor"_s, u"tbcoletor"_s, u"idcoletor"_s);
        d.select = u"select * from tbcoletor with (nolock) where idcoletor = :pidcoletor and idunidade =:pidunidade"_s;
        d.excluidos = {u"idcentro"_s};
        d.obrigatorios = {{u"idcoletor"_s, u"Nº Coletor"_s}, {u"descricao"_s, u"Descrição"_s}, {u"idunidade"_s, {}}};
        Dataset& coletor = dados.adicionar(d);
        // The number is unique across units whenever it is typed or changed,
        // and its responsible people follow a renumbered collector.
        coletor.antesDeGravar = [&dados](Dataset& ds) {
            const QString numero = ds.valor(u"idcoletor"_s).toString().trimmed();
            if (numero.isEmpty())
                throw Recusa(u"Favor informar o código para continuar"_s);
            const QVariant lido = ds.valorLido(u"idcoletor"_s);
            if ((lido.isNull() || numero.toInt() != lido.toInt()) && coletoresComNumero(dados.conexao(), numero.toInt()) > 0)
                throw Recusa(u"Já existe coletor cadastrado com o código informado. Favor cadastrar outro número"_s);
        };
        coletor.depoisDeGravar = [&dados](Dataset& ds) { moverAoRenumerar(dados, ds, u"idcoletor"_s, {u"tbresponsavel"_s}); };
    }
    {
        DefinicaoDataset d;
        d.nome = u"tbResponsavel"_s;
        d.tabela = u"tbresponsavel"_s;
        d.select = u"select * from tbresponsavel with (nolock) where idcoletor = :pidcoletor and idapontador = :pidapontador"_s;
        d.chave = {u"idcoletor"_s, u"idapontador"_s};
        d.chaveNula = {u"idapontador"_s};
        d.verificaCampos = true;
        d.obrigatorios = {{u"idcoletor"_s, {}}, {u"idapontador"_s, {}}};
        dados.adicionar(d);
    }
    {
        auto d = porCodigoNaUnidade(u"tbMapa"_s, u"tbmapa"_s, u"idmapa"_s);
        d.verificaCampos = false;
        Dataset& mapa = dados.adicionar(d);
        // A map's steps go first, in the same transaction, whatever their unit.
        mapa.antesDeExcluir = [&dados](Dataset& ds) {
            dados.conexao().executar(u"delete from tbmapaaponta where idmapa = :idmapa"_s, {{u"idmapa"_s, ds.valor(u"idmapa"_s)}});
        };
        // A renumbered map takes its steps and group memberships along.
        mapa.depoisDeGravar = [&dados](Dataset& ds) { moverAoRenumerar(dados, ds, u"idmapa"_s, {u"tbmapaaponta"_s, u"tbgrupomapaitens"_s}); };
    }
    {
        auto d = porCodigoNaUnidade(u"tbGrupomapa"_s, u"tbgrupomapa"_s, u"idgrupomapa"_s);
        d.chaveNula = d.chave;
        d.chaveAutomatica = u"idgrupomapa"_s;
        d.verificaCampos = false;
        Dataset& grupo = dados.adicionar(d);
        // A new group is read back by the highest number, so it shows its automatic key.
        grupo.depoisDeGravar = [&dados](Dataset& ds) {
            if (!ds.valorLido(u"idgrupomapa"_s).isNull())
                return;
            QSqlQuery q = dados.conexao().executar(u"select max(idgrupomapa) as maximo from tbgrupomapa %1"_s.arg(dados.sessao().HintNolock));
            const QVariant maximo = q.next() ? q.value(0) : QVariant();
            ds.fechar();
            ds.definirParametro(u"pidgrupomapa"_s, maximo);
            ds.abrir();
        };
    }
}

} // namespace quarvo
