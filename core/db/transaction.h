#pragma once

namespace quarvo {

class Conexao;

// One unit of work on the connection: begun on construction, made permanent
// by confirmar(), rolled back by the destructor when it was not confirmed,
// whatever exception unwinds through it. Every operation that writes
// several rows runs inside one.
class Transacao {
public:
    explicit Transacao(Conexao& conexao);
    ~Transacao();
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;

    // Commits; throws ErroBanco when the server refuses (the work is then
    // rolled back by the destructor).
    void confirmar();
    // Rolls back now and goes on inside a new transaction of the same guard
    // (a run that starts over, as the SAP export's row-by-row retry).
    void desfazerERecomecar();

private:
    Conexao& conexao_;
    bool confirmada_ = false;
};

} // namespace quarvo
