/*
 * Registers the master-data datasets in Dados. A block starts from the definition that
 * porCodigoNaUnidade builds for a table and its code column, adjusts whatever differs, and hands
 * it to adicionar. For people and vehicles, the dataset that adicionar returns also gets a hook
 * that runs before a save and throws Recusa when the identifier is already taken.
 */
#include "core/masterdata/datasets.h"

#include "core/base/errors.h"
#include "core/data/data_module.h"

namespace quarvo {

using namespace Qt::StringLiterals;

namespace {

const QString JaApontador = u"Já existe apontador cadastrado com esse identificador. Operação cancelada."_s;
const QString JaVeiculo = u"Já existe veículo cadastrado com esse identificador. Operação cancelada."_s;

// People and vehicles share one identifier space, across every unit: a new
// identifier, or one changed in an edit, must not be a person's (nor, for a
// person, a vehicle's).
void identificadorUnico(Dados& dados, Dataset& ds, const QString& coluna, bool tambemVeiculos)
{
    // The hook outlives this call, so the column and the flag are captured by copy; dados is
    // captured by reference and must live as long as the dataset.
    ds.antesDeGravar = [coluna, tambemVeiculos, &dados](Dataset& d) {
        const QVariant id = d.valor(coluna);
        // An edit that keeps its identifier must leave here: a person's own stored row would give
        // a count of 1 below, and correcting just the name would be refused as a duplicate.
        if (d.estado() == Dataset::Estado::Editando && id == d.valorLido(coluna))
            return;
        if (contarPorIdentificador(dados, u"tbapontador"_s, u"idapontador"_s, id) > 0)
            throw Recusa(JaApontador);
        // Reached when no person holds the identifier. If a person is being saved with the
        // identifier of one vehicle, the two counts are 0 and then 1, so JaVeiculo is thrown.
        if (tambemVeiculos && contarPorIdentificador(dados, u"tbveiculo"_s, u"idveiculo"_s, id) > 0)
            throw Recusa(JaVeiculo);
    };
}

} // namespace

void declararDatasetsCadastros(Dados& dados)
{
    {
        auto d = porCodigoNaUnidade(u"tbApontador"_s, u"tbapontador"_s, u"idapontador"_s);
        d.obrigatorios = {{u"idapontador"_s, u"Identificador"_s}, {u"nome"_s, u"Nome"_s}, {u"tipo"_s, u"Tipo de apontador"_s}};
        identificadorUnico(dados, dados.adicionar(d), u"idapontador"_s, true);
    }
    {
        auto d = porCodigoNaUnidade(u"tbOperacao"_s, u"tboperacao"_s, u"idoperacao"_s);
        d.obrigatorios = {{u"descricao"_s, u"Descrição"_s}};
        dados.adicionar(d);
    }
    {
        auto d = porCodigoNaUnidade(u"tbTipoAbastece"_s, u"tbtipoabastece"_s, u"idabastece"_s);
        d.obrigatorios = {{u"descricao"_s, u"Descrição"_s}};
        dados.adicionar(d);
    }
    {
        auto d = porCodigoNaUnidade(u"tbCompartimento"_s, u"tbcompartimento"_s, u"idcompartimento"_s);
        d.obrigatorios = {{u"nomecompartimento"_s, u"Nome do compartimento"_s}};
        dados.adicionar(d);
    }
    dados.adicionar(porCodigoNaUnidade(u"tbTipoMaterial"_s, u"tbtipomaterial"_s, u"idtipomaterial"_s));
    {
        auto d = porCodigoNaUnidade(u"tbDiagrama"_s, u"tbdiagrama"_s, u"codarg"_s);
        d.obrigatorios = {{u"codarg"_s, u"Código ARG"_s}};
        dados.adicionar(d);
    }
    dados.adicionar(porCodigoNaUnidade(u"tbLocalOperacao"_s, u"tblocaloperacao"_s, u"idlocal"_s));
    {
        auto d = porCodigoNaUnidade(u"tbVeiculo"_s, u"tbveiculo"_s, u"idveiculo"_s);
        d.obrigatorios = {{u"idveiculo"_s, u"Código veículo"_s}, {u"formapropriedade"_s, u"Propriedade"_s}};
        // A duplicate vehicle identifier is left to the table's primary key.
        identificadorUnico(dados, dados.adicionar(d), u"idveiculo"_s, false);
    }
    {
        auto d = porCodigoNaUnidade(u"tbTipoVeiculo"_s, u"tbtipoveiculo"_s, u"idtipoveiculo"_s);
        // The select and the writable list below name the same three columns, so a new column has
        // to be considered for both.
        d.select = u"select idtipoveiculo, descricao, idunidade from tbtipoveiculo with (nolock) "
                   "where idtipoveiculo = :pidtipoveiculo and idunidade = :pidunidade"_s;
        d.gravaveis = {u"idtipoveiculo"_s, u"descricao"_s, u"idunidade"_s};
        d.chaveNula = d.chave;
        d.verificaCampos = false;
        dados.adicionar(d);
    }
    {
        auto d = porCodigoNaUnidade(u"tbTipoOleo"_s, u"tbtipooleo"_s, u"idtipooleo"_s);
        // The unit is part of the key: code 5 of unit 1 and code 5 of unit 2 are two different
        // keys.
        d.chave = {u"idtipooleo"_s, u"idunidade"_s};
        // Copied after chave is replaced; the other way round it would hold the key as
        // porCodigoNaUnidade left it.
        d.chaveNula = d.chave;
        d.obrigatorios = {{u"idtipooleo"_s, {}}};
        dados.adicionar(d);
    }
    {
        auto d = porCodigoNaUnidade(u"tbOcorrencia"_s, u"tbocorrencia"_s, u"idocorrencia"_s);
        d.chave = {u"idocorrencia"_s, u"idunidade"_s};
        d.chaveNula = d.chave;
        d.obrigatorios = {{u"idocorrencia"_s, {}}};
        dados.adicionar(d);
    }
}

} // namespace quarvo
