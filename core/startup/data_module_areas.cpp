/*
 * Creates the data module over the given connection and session, lets the areas declare their
 * datasets in it, and only then builds the statements and adapts them to the server, so a new
 * area's declaration belongs before those last three calls.
 */
#include "core/startup/data_module_areas.h"

#include "core/collection/datasets.h"
#include "core/data/data_module.h"
#include "core/masterdata/datasets.h"
#include "core/masterdata/places_datasets.h"
#include "core/schema/datasets.h"
#include "core/terminal_tables/datasets.h"
#include "core/users/datasets.h"

namespace quarvo {

std::unique_ptr<Dados> abrirModuloDeDados(Conexao& conexao, SessaoAtual& sessao)
{
    auto dados = std::make_unique<Dados>(conexao, sessao);
    declararDatasetsTerminal(*dados);
    declararDatasetsCadastros(*dados);
    declararDatasetsColeta(*dados);
    declararDatasetsUsuarios(*dados);
    declararDatasetsLocais(*dados);
    declararDatasetsVersao(*dados);
    dados->prepararComandos();
    dados->AjustarNolock();
    dados->ConverterSQLMinusculas();
    return dados;
}

} // namespace quarvo
