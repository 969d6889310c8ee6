#include "core/terminal/datasets.h"

#include "core/data/data_module.h"
#include "core/db/connection.h"
#include "core/session.h"

namespace quarvo {

using namespace Qt::StringLiterals;

void declararDatasetsTerminal(Dados& dados)
{
    {
        auto d = porCodigoNaUnidade(u"tbColetor"_s, u"tbcoletor"_s, u"idcoletor"_s);
        d.select = u"select * from tbcoletor with (nolock) where idcoletor = :pidcoletor and idunidade =:pidunidade"_s;
        d.excluidos = {u"idcentro"_s};
        d.obrigatorios = {{u"idcoletor"_s, u"Nº Coletor"_s}, {u"descricao"_s, u"Descrição"_s}, {u"idunidade"_s, {}}};
        dados.adicionar(d);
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
        // A map's steps go first, in the same transaction, whatever their unit.
        dados.adicionar(d).antesDeExcluir = [&dados](Dataset& ds) {
            dados.conexao().executar(u"delete from tbmapaaponta where idmapa = :idmapa"_s, {{u"idmapa"_s, ds.valor(u"idmapa"_s)}});
        };
    }
    {
        auto d = porCodigoNaUnidade(u"tbGrupomapa"_s, u"tbgrupomapa"_s, u"idgrupomapa"_s);
        d.chaveNula = d.chave;
        d.chaveAutomatica = u"idgrupomapa"_s;
        d.verificaCampos = false;
        Dataset& grupo = dados.adicionar(d);
        // A new group is read back by the highest number, so it shows its automatic key.
        auto novo = std::make_shared<bool>(false);
        grupo.antesDeGravar = [novo](Dataset& ds) { *novo = ds.estado() == Dataset::Estado::Inserindo; };
        grupo.depoisDeGravar = [novo, &dados](Dataset& ds) {
            if (!*novo)
                return;
            *novo = false;
            QSqlQuery q = dados.conexao().executar(u"select max(idgrupomapa) as maximo from tbgrupomapa %1"_s.arg(dados.sessao().HintNolock));
            const QVariant maximo = q.next() ? q.value(0) : QVariant();
            ds.fechar();
            ds.definirParametro(u"pidgrupomapa"_s, maximo);
            ds.abrir();
        };
    }
}

} // namespace quarvo
