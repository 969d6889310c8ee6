/*
 * Declares the datasets for collectors, their responsible people, maps and map groups, and
 * attaches the steps that keep related tables consistent when a record is saved or deleted.
 * Renumbering works across three hooks: the number is noted when editing starts, cleared before
 * saving if the record is new, and compared after saving to move the dependent rows. The hooks of
 * one dataset share that note through a shared pointer, which lives on after this function
 * returns. They also hold a reference to the data module, which must therefore outlive them.
 */
#include "core/terminal/datasets.h"

#include "core/data/data_module.h"
#include "core/db/connection.h"
#include "core/errors.h"
#include "core/session.h"
#include "core/terminal/collectors.h"

#include <memory>

namespace quarvo {

using namespace Qt::StringLiterals;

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
        auto numeroLido = std::make_shared<QVariant>();
        // Keeps the number as it was before the user could change it; the later hooks have no
        // other source for the old value.
        coletor.antesDeEditar = [numeroLido](Dataset& ds) { *numeroLido = ds.valor(u"idcoletor"_s); };
        coletor.antesDeGravar = [numeroLido, &dados](Dataset& ds) {
            // A number noted by an earlier edit that was never saved must not make this new record
            // look like a renumbering.
            if (ds.estado() == Dataset::Estado::Inserindo)
                *numeroLido = QVariant();
            const QString numero = ds.valor(u"idcoletor"_s).toString().trimmed();
            if (numero.isEmpty())
                throw Recusa(u"Favor informar o código para continuar"_s);
            // An edit that keeps its number skips the search, which would otherwise find the
            // collector itself. Changing 5 to 8 searches for 8 and is refused if it is taken.
            const bool novoNumero = ds.estado() == Dataset::Estado::Inserindo || numero.toInt() != numeroLido->toInt();
            if (novoNumero && coletoresComNumero(dados.conexao(), numero.toInt()) > 0)
                throw Recusa(u"Já existe coletor cadastrado com o código informado. Favor cadastrar outro número"_s);
        };
        coletor.depoisDeGravar = [numeroLido, &dados](Dataset& ds) {
            const QVariant numero = ds.valor(u"idcoletor"_s);
            // A null note means an insert, which has no dependent rows to move. After changing 5
            // to 8, the rows in tbresponsavel that held 5 get 8.
            if (!numeroLido->isNull() && numero.toInt() != numeroLido->toInt())
                dados.conexao().executar(u"update tbresponsavel set idcoletor = :novo where idcoletor = :antigo"_s,
                                         {{u"novo"_s, numero.toInt()}, {u"antigo"_s, numeroLido->toInt()}});
            *numeroLido = QVariant();
        };
    }
    {
        DefinicaoDataset d;
        d.nome = u"tbResponsavel"_s;
        d.tabela = u"tbresponsavel"_s;
        d.select = u"select * from tbresponsavel with (nolock) where idcoletor = :pidcoletor and idapontador = :pidapontador"_s;
        // A responsible person is identified by collector and idapontador together, so the same
        // idapontador can appear under several collectors.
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
        auto numeroLido = std::make_shared<QVariant>();
        mapa.antesDeEditar = [numeroLido](Dataset& ds) { *numeroLido = ds.valor(u"idmapa"_s); };
        // As with collectors, a new map clears the note, so depoisDeGravar moves nothing for it.
        mapa.antesDeGravar = [numeroLido](Dataset& ds) {
            if (ds.estado() == Dataset::Estado::Inserindo)
                *numeroLido = QVariant();
        };
        mapa.depoisDeGravar = [numeroLido, &dados](Dataset& ds) {
            const QVariant numero = ds.valor(u"idmapa"_s);
            if (!numeroLido->isNull() && numero.toInt() != numeroLido->toInt()) {
                // Both updates take the same pair of numbers: changing map 3 to 7 rewrites 3 as 7
                // in the steps and in the group memberships. Updating only one table would leave
                // the other pointing at the old number.
                const QVariantMap p = {{u"novo"_s, numero.toInt()}, {u"antigo"_s, numeroLido->toInt()}};
                dados.conexao().executar(u"update tbmapaaponta set idmapa = :novo where idmapa = :antigo"_s, p);
                dados.conexao().executar(u"update tbgrupomapaitens set idmapa = :novo where idmapa = :antigo"_s, p);
            }
            *numeroLido = QVariant();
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
        // The state is noted before saving because the hook that runs afterwards relies on this
        // flag to tell a new group from an edited one.
        grupo.antesDeGravar = [novo](Dataset& ds) { *novo = ds.estado() == Dataset::Estado::Inserindo; };
        grupo.depoisDeGravar = [novo, &dados](Dataset& ds) {
            // An edited group already shows its number and needs no rereading.
            if (!*novo)
                return;
            *novo = false;
            QSqlQuery q = dados.conexao().executar(u"select max(idgrupomapa) as maximo from tbgrupomapa %1"_s.arg(dados.sessao().HintNolock));
            const QVariant maximo = q.next() ? q.value(0) : QVariant();
            // The order matters: the dataset is closed, given the new key and opened again, so
            // that its select runs with that key. If the highest number is now 42, pidgrupomapa
            // becomes 42 and group 42 is loaded.
            ds.fechar();
            ds.definirParametro(u"pidgrupomapa"_s, maximo);
            ds.abrir();
        };
    }
}

} // namespace quarvo
