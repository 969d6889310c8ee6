#pragma once

#include "core/data/dataset.h"

namespace quarvo {

// The user's operation flags ("S" in tbusuario.opincluir and so on): the
// record windows allow insert, change and delete by these three alone.
struct PermissoesOperacao {
    bool incluir = false;
    bool alterar = false;
    bool excluir = false;

    bool permite(OperacaoRegistro operacao) const;
};

struct AcoesRegistro {
    bool incluir, alterar, excluir, gravar, cancelar, localizar;
};

// Which record actions a record window offers for its dataset's state.
AcoesRegistro acoesHabilitadas(const PermissoesOperacao& permissoes, Dataset::Estado estado, bool temRegistros);

class Conexao;
// The flags of the user's row of that company; none when it has no row there.
PermissoesOperacao lerPermissoes(Conexao& conexao, const QString& login, int idempresa);
// Recusa, naming the right that is missing, when permissoes do not allow it.
void exigirOperacao(const PermissoesOperacao& permissoes, OperacaoRegistro operacao, const QString& login);

} // namespace quarvo
