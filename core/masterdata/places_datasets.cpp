/*
 * Declares the datasets for companies, countries, states, cities and units, and two read-only
 * queries. Besides their definitions, the datasets are tied together by hooks: a new state takes
 * its country from the current country row, a new city takes state and country from the current
 * state row, and moving to another state refilters the cities. Companies and units share a pair of
 * rules for their generated keys. The hooks look up Dados when they run, so Dados must outlive
 * them.
 */
#include "core/masterdata/places_datasets.h"

#include "core/base/errors.h"
#include "core/data/data_module.h"
#include "core/session.h"

#include <functional>

namespace quarvo {

using namespace Qt::StringLiterals;

namespace {

// A new company or unit is read again on the key the database gave it, so
// that Alterar and Excluir act on it at once; the one the session works in
// cannot be deleted.
void regrasDaChaveGerada(Dataset& ds, const QString& chave, std::function<int()> emUso, const QString& recusa)
{
    // Runs after both inserts and edits; the value read from the database tells them apart, since
    // a new row had no key when it was read.
    ds.depoisDeGravar = [chave](Dataset& d) {
        if (!d.valorLido(chave).isNull())
            return; // an edit
        // The key is taken before the dataset is closed, because it belongs to the row that
        // closing gives up.
        const QVariant gerada = d.valor(chave);
        d.fechar();
        // The parameter is the key's name with a "p" in front: "idempresa" gives "pidempresa", the
        // placeholder in that dataset's select. A select for this helper has to follow that
        // naming, and the parameter must be set before opening.
        d.definirParametro(u"p"_s + chave, gerada);
        d.abrir();
    };
    // emUso is called at each deletion and not once at declaration, so the comparison uses the
    // session's company or unit of that moment.
    ds.antesDeExcluir = [chave, emUso = std::move(emUso), recusa](Dataset& d) {
        if (d.valor(chave).toInt() == emUso())
            throw Recusa(recusa);
    };
}

} // namespace

void declararDatasetsLocais(Dados& dados)
{
    {
        DefinicaoDataset d;
        d.nome = u"tbEmpresa"_s;
        d.tabela = u"tbempresa"_s;
        // The left join keeps a company without a city in the result, with the city columns null.
        d.select = u"Select e.*, c.nomecidade, c.idestado, c.idpais from tbempresa e  with (nolock) left join tbcidade c  "
                   "with (nolock) on c.idcidade = e.idcidade where e.idempresa = :pidempresa"_s;
        // The columns joined from tbcidade are left out, as they belong to another table, and so
        // is idempresa, which the database generates.
        d.gravaveis = {u"nome"_s, u"endereco"_s,  u"bairro"_s,   u"cep"_s,      u"ie"_s,   u"telefone1"_s,
                       u"cnpj"_s, u"telefone2"_s, u"idcidade"_s, u"homepage"_s, u"email"_s};
        d.chave = {u"idempresa"_s};
        d.chaveNula = d.chave;
        d.chaveAutomatica = u"idempresa"_s;
        d.verificaCampos = true;
        d.obrigatorios = {{u"ie"_s, u"Inscrição Estadual"_s}, {u"cnpj"_s, u"CNPJ"_s}, {u"idcidade"_s, u"Cidade"_s}};
        regrasDaChaveGerada(
            dados.adicionar(d), u"idempresa"_s, [&dados] { return dados.sessao().IdEmpresa; },
            u"A empresa em uso nesta sessão não pode ser excluída."_s);
    }
    {
        DefinicaoDataset d;
        d.nome = u"tbPais"_s;
        d.tabela = u"tbpais"_s;
        d.select = u"select * from tbpais with (nolock) order by nome"_s;
        d.chave = {u"Idpais"_s};
        d.verificaCampos = true;
        d.obrigatorios = {{u"Idpais"_s, u"País"_s}, {u"nome"_s, u"Nome do País"_s}};
        dados.adicionar(d);
    }
    {
        DefinicaoDataset d;
        d.nome = u"tbEstado"_s;
        d.tabela = u"tbestado"_s;
        d.select = u"select * from tbestado with (nolock) order by nome"_s;
        d.chave = {u"idestado"_s};
        d.verificaCampos = true;
        d.obrigatorios = {{u"Idpais"_s, u"País"_s}, {u"idestado"_s, u"Estado"_s}, {u"nome"_s, u"Nome do Estado"_s}};
        Dataset& estado = dados.adicionar(d);
        // The country comes from the row tbPais stands on, so that dataset has to be on the wanted
        // country before a state is added.
        estado.aoNovoRegistro = [&dados](Dataset& ds) { ds.definirValor(u"Idpais"_s, dados.dataset(u"tbPais"_s).valor(u"Idpais"_s)); };
        // The cities follow the current state.
        estado.aoMudarLinha = [&dados](Dataset& e) {
            // Looked up inside the hook because tbCidade is declared further down and does not
            // exist yet at this point.
            Dataset& cidades = dados.dataset(u"tbCidade"_s);
            // Set even while the cities are closed, so that a later opening already filters by the
            // current state; an open dataset is read again at once.
            cidades.definirParametro(u"idestado"_s, e.valor(u"idestado"_s));
            if (cidades.aberto())
                cidades.reabrir();
        };
    }
    {
        DefinicaoDataset d;
        d.nome = u"tbCidade"_s;
        d.tabela = u"tbcidade"_s;
        d.select = u"select * from tbcidade with (nolock) where idestado = :idestado order by nomecidade"_s;
        d.chave = {u"idcidade"_s};
        d.chaveNula = d.chave;
        d.chaveAutomatica = u"idcidade"_s;
        d.verificaCampos = true;
        d.obrigatorios = {{u"idestado"_s, u"Estado"_s}, {u"Idpais"_s, u"País"_s}, {u"nomecidade"_s, u"Nome da Cidade"_s}};
        dados.adicionar(d).aoNovoRegistro = [&dados](Dataset& ds) {
            // Both values come from the same state row, so the pair agrees, and the new city
            // matches the state the list is filtered by.
            Dataset& estado = dados.dataset(u"tbEstado"_s);
            ds.definirValor(u"Idpais"_s, estado.valor(u"Idpais"_s));
            ds.definirValor(u"idestado"_s, estado.valor(u"idestado"_s));
        };
    }
    {
        DefinicaoDataset d;
        d.nome = u"tbUnidade"_s;
        d.tabela = u"tbunidade"_s;
        // The key has two columns, yet the unit number alone finds the row, which lets the rules
        // below reopen a new unit with one parameter.
        d.select = u"select * from tbunidade with (nolock) where idunidade = :pidunidade"_s;
        d.chave = {u"idempresa"_s, u"idunidade"_s};
        d.chaveNula = d.chave;
        d.chaveAutomatica = u"idunidade"_s;
        d.obrigatorios = {{u"idempresa"_s, {}}, {u"nomeunidade"_s, u"Descrição"_s}};
        Dataset& unidade = dados.adicionar(d);
        // A new unit goes to the company the session works in.
        unidade.aoNovoRegistro = [&dados](Dataset& ds) { ds.definirValor(u"idempresa"_s, dados.sessao().IdEmpresa); };
        regrasDaChaveGerada(
            unidade, u"idunidade"_s, [&dados] { return dados.sessao().IdUnidade; }, u"A unidade em uso nesta sessão não pode ser excluída."_s);
    }
    // One row for each unit linked to the login: two units in one company and one in another give
    // three rows. The inner joins drop a company without a city.
    dados.adicionarConsulta(u"tbVerEmpresa"_s,
                            u"Select u.idunidade,  d.nomeunidade, e.*, c.nomecidade, c.idestado, c.idpais from tbempresa e "
                            "with (nolock) inner join tbcidade c  with (nolock) on c.idcidade = e.idcidade inner join "
                            "tbusuarioempresa u  with (nolock) on u.idempresa = e.idempresa inner join tbunidade d  with "
                            "(nolock) on d.idunidade = u.idunidade and d.idempresa = e.idempresa where u.login = :plogin "
                            "order by e.nome, d.nomeunidade"_s);
    // Counts the units of every company, and gives one row even when there are none.
    dados.adicionarConsulta(u"TbVerUnidade"_s, u"Select count(*) as TotalUnidade from tbunidade with (nolock) "_s);
}

} // namespace quarvo
