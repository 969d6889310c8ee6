#pragma once

#include "core/data/dataset.h"

namespace quarvo {

// The user's operation flags ("S" in tbusuario.opincluir and so on).
struct PermissoesOperacao {
    bool incluir = false;
    bool alterar = false;
    bool excluir = false;
};

struct AcoesRegistro {
    bool incluir, alterar, excluir, gravar, cancelar, localizar;
};

// Which record actions a record window offers for its dataset's state.
AcoesRegistro acoesHabilitadas(const PermissoesOperacao& permissoes, Dataset::Estado estado, bool temRegistros);

class Conexao;
PermissoesOperacao lerPermissoes(Conexao& conexao, const QString& login);

} // namespace quarvo
