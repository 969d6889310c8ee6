#include "core/db/transaction.h"

#include "core/db/connection.h"

namespace quarvo {

Transacao::Transacao(Conexao& conexao) : conexao_(conexao)
{
    conexao_.iniciarTransacao();
}

Transacao::~Transacao()
{
    if (confirmada_)
        return;
    try {
        conexao_.rollback();
    } catch (...) {
        // A lost connection has nothing left to roll back; the server
        // discards the open transaction with the session.
    }
}

void Transacao::confirmar()
{
    conexao_.commit();
    confirmada_ = true;
}

void Transacao::desfazerERecomecar()
{
    conexao_.rollback();
    conexao_.iniciarTransacao();
}

} // namespace quarvo
