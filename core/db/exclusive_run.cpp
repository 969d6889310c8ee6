/*
 * Marks a connection as taken through two fields of Conexao: execucao_ holds the run's name from
 * construction to destruction, and emPausa_ is true while a wrapped callback runs.
 */
#include "core/db/exclusive_run.h"

#include "core/base/errors.h"
#include "core/db/connection.h"

namespace quarvo {

// The earlier value is kept so that a nested callback, on ending, restores true rather than false.
ExecucaoExclusiva::ForaDaExecucao::ForaDaExecucao(Conexao& conexao) : conexao_(conexao), antes_(conexao.emPausa_)
{
    conexao_.emPausa_ = true;
}

ExecucaoExclusiva::ForaDaExecucao::~ForaDaExecucao()
{
    conexao_.emPausa_ = antes_;
}

ExecucaoExclusiva::ExecucaoExclusiva(Conexao& conexao, const QString& nome) : conexao_(conexao)
{
    conexao_.exigirLivre();
    // Throwing here skips the destructor, so the name of the run already under way stays in place.
    if (!conexao_.execucao_.isEmpty())
        throw Recusa(QStringLiteral("Aguarde: %1 está em andamento.").arg(conexao_.execucao_));
    conexao_.execucao_ = nome;
}

ExecucaoExclusiva::~ExecucaoExclusiva()
{
    conexao_.execucao_.clear();
}

Acompanhamento ExecucaoExclusiva::envolver(const Acompanhamento& a) const
{
    // The wrappers capture the connection, not this object, so the connection must outlive them.
    Conexao* c = &conexao_;
    Acompanhamento envolvido;
    if (a.total)
        envolvido.total = [c, f = a.total](int total) {
            const ForaDaExecucao fora(*c);
            f(total);
        };
    if (a.passo)
        envolvido.passo = [c, f = a.passo] {
            const ForaDaExecucao fora(*c);
            f();
        };
    if (a.aguardando)
        envolvido.aguardando = [c, f = a.aguardando](const QString& texto) {
            const ForaDaExecucao fora(*c);
            f(texto);
        };
    return envolvido;
}

std::function<void(const QString&)> ExecucaoExclusiva::envolver(const std::function<void(const QString&)>& status) const
{
    Conexao* c = &conexao_;
    return [c, status](const QString& linha) {
        const ForaDaExecucao fora(*c);
        status(linha);
    };
}

} // namespace quarvo
