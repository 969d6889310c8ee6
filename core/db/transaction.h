#pragma once

#include <QString>

namespace quarvo {

class Conexao;

// One unit of work on the connection: begun on construction, made permanent
// by confirmar(), rolled back by the destructor when it was not confirmed,
// whatever exception unwinds through it. Every operation that writes
// several rows runs inside one.
//
// Guards nest. Only the outermost one begins and commits the transaction;
// one opened inside another sets a savepoint, and its confirmar() keeps its
// work pending in the outer one while its rollback undoes only what was done
// since it began. When the server has already dropped the whole transaction
// (a deadlock, a lost connection) and an inner guard cannot return to its
// savepoint, the outermost guard refuses to commit: nothing of the
// operation is half kept.
class Transacao {
public:
    explicit Transacao(Conexao& conexao);
    ~Transacao();
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;

    // Commits (outermost) or keeps the work in the outer guard (inner);
    // throws ErroBanco when the server refuses (the work is then rolled
    // back by the destructor).
    void confirmar();
    // Rolls back this guard's work now and goes on inside it (a run that
    // starts over, as the SAP export's row-by-row retry).
    void desfazerERecomecar();
    bool externa() const { return nivel_ == 1; }

private:
    QString ponto() const;
    void voltarAoPonto();

    Conexao& conexao_;
    int nivel_;
    bool confirmada_ = false;
};

inline const QString MensagemTransacaoPerdida =
    QStringLiteral("O servidor desfez a transação no meio da operação (conexão perdida ou conflito com outro usuário). "
                   "Nada foi gravado; execute a operação de novo.");

} // namespace quarvo
