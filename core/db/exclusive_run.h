#pragma once

#include "core/progress.h"

#include <QString>

#include <functional>

namespace quarvo {

class Conexao;

// A long run (import, consistency check, SAP export) owns its connection
// while it goes. It calls out to its window now and then (progress, status
// lines), and the window lets its events run there: whatever the user
// triggers meanwhile on the same connection — a save, a second run, a read
// in the middle of the run's own streamed read — is refused with Recusa
// and the run's transaction stays its own. Taken on construction (Recusa
// when another run owns the connection), freed on destruction.
class ExecucaoExclusiva {
public:
    // nome says what runs, as the refusal names it ("a consistência").
    ExecucaoExclusiva(Conexao& conexao, const QString& nome);
    ~ExecucaoExclusiva();
    ExecucaoExclusiva(const ExecucaoExclusiva&) = delete;
    ExecucaoExclusiva& operator=(const ExecucaoExclusiva&) = delete;

    // The window's callbacks, run with the connection closed to others.
    Acompanhamento envolver(const Acompanhamento& acompanhamento) const;
    std::function<void(const QString&)> envolver(const std::function<void(const QString&)>& status) const;

private:
    // Marks the connection as lent to the window for one callback.
    class ForaDaExecucao {
    public:
        explicit ForaDaExecucao(Conexao& conexao);
        ~ForaDaExecucao();

    private:
        Conexao& conexao_;
        bool antes_;
    };

    Conexao& conexao_;
};

} // namespace quarvo
