#include "core/db/transaction.h"

#include "core/base/errors.h"
#include "core/db/connection.h"

namespace quarvo {

Transacao::Transacao(Conexao& conexao) : conexao_(conexao), nivel_(conexao.guardas_ + 1)
{
    if (externa()) {
        conexao_.transacaoPerdida_ = false;
        conexao_.iniciarTransacao();
    } else {
        conexao_.executarDireto(conexao_.dialeto().comandoCriarPonto(ponto()));
    }
    conexao_.guardas_ = nivel_;
}

Transacao::~Transacao()
{
    if (!confirmada_) {
        try {
            if (externa())
                conexao_.encerrarTransacao(false);
            else
                voltarAoPonto();
        } catch (...) {
            // Outermost: a lost connection has nothing left to roll back; the
            // server discards the open transaction with the session. Inner:
            // the savepoint went with the whole transaction, so the outer
            // guard's work is gone too and it must not commit what follows;
            // what follows runs in a new transaction that it rolls back.
            if (!externa()) {
                conexao_.transacaoPerdida_ = true;
                try {
                    conexao_.iniciar();
                } catch (...) {
                }
            }
        }
    }
    conexao_.guardas_ = nivel_ - 1;
    if (externa())
        conexao_.transacaoPerdida_ = false;
}

QString Transacao::ponto() const
{
    return QStringLiteral("quarvo_ponto_%1").arg(nivel_);
}

void Transacao::voltarAoPonto()
{
    const Dialeto& d = conexao_.dialeto();
    conexao_.executarDireto(d.comandoVoltarAoPonto(ponto()));
    if (const QString liberar = d.comandoLiberarPonto(ponto()); !liberar.isEmpty())
        conexao_.executarDireto(liberar);
}

void Transacao::confirmar()
{
    if (conexao_.guardas_ != nivel_)
        throw Erro(QStringLiteral("Transação confirmada fora de ordem: há outra aberta dentro dela."));
    if (externa()) {
        if (conexao_.transacaoPerdida_)
            throw ErroBanco(MensagemTransacaoPerdida, QStringLiteral("COMMIT"));
        conexao_.encerrarTransacao(true);
    } else if (const QString liberar = conexao_.dialeto().comandoLiberarPonto(ponto()); !liberar.isEmpty()) {
        conexao_.executarDireto(liberar);
    }
    confirmada_ = true;
}

void Transacao::desfazerERecomecar()
{
    if (externa()) {
        conexao_.encerrarTransacao(false);
        conexao_.transacaoPerdida_ = false;
        conexao_.iniciarTransacao();
        return;
    }
    voltarAoPonto();
    conexao_.executarDireto(conexao_.dialeto().comandoCriarPonto(ponto()));
}

} // namespace quarvo
