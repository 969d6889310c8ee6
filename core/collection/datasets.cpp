/*
 * Describes tbColeta and tbTrocaKMHora to the data module: each definition names its table, the
 * select by id and the key column, and new tbColeta records also receive a unit.
 */
#include "core/collection/datasets.h"

#include "core/data/data_module.h"
#include "core/session.h"

namespace quarvo {

using namespace Qt::StringLiterals;

void declararDatasetsColeta(Dados& dados)
{
    {
        DefinicaoDataset d;
        d.nome = u"tbColeta"_s;
        d.tabela = u"tbcoleta"_s;
        d.select = u"select * from tbcoleta with (nolock) where idcoleta = :pidcoleta"_s;
        // The check's results and links are written by the consistency check only.
        d.excluidos = {u"consistenciaok"_s, u"idoperador"_s, u"idlubrificador"_s, u"idcarreteiro"_s, u"idmecanico"_s, u"idit"_s, u"idft"_s};
        d.chave = {u"idcoleta"_s};
        d.chaveNula = d.chave;
        d.chaveAutomatica = u"idcoleta"_s;
        // The unit is read from the session when the handler runs, not at declaration. The handler
        // holds a reference to dados, which must therefore outlive it.
        dados.adicionar(d).aoNovoRegistro = [&dados](Dataset& ds) { ds.definirValor(u"idunidade"_s, dados.sessao().IdUnidade); };
    }
    {
        DefinicaoDataset d;
        d.nome = u"tbTrocaKMHora"_s;
        d.tabela = u"tbtrocakmhora"_s;
        d.select = u"select * from tbtrocakmhora with (nolock) where idtrocakmhora = :pidtrocakmhora"_s;
        d.chave = {u"idtrocakmhora"_s};
        d.chaveNula = d.chave;
        d.chaveAutomatica = u"idtrocakmhora"_s;
        dados.adicionar(d);
    }
}

} // namespace quarvo
