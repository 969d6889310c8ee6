/*
 * Registers the dataset over tbversao, keyed by idversao, with a hook that dates its rows.
 */
#include "core/schema/datasets.h"

#include "core/data/data_module.h"

#include <QDateTime>

namespace quarvo {

using namespace Qt::StringLiterals;

void declararDatasetsVersao(Dados& dados)
{
    DefinicaoDataset d;
    d.nome = u"tbVersao"_s;
    d.tabela = u"tbversao"_s;
    d.select = u"select * from tbversao with (nolock)"_s;
    d.chave = {u"idversao"_s};
    d.obrigatorios = {{u"idversao"_s, {}}};
    // Replaces datahora with this machine's clock, not the server's.
    dados.adicionar(d).antesDeGravar = [](Dataset& ds) { ds.definirValor(u"datahora"_s, QDateTime::currentDateTime()); };
}

} // namespace quarvo
