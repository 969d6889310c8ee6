// quarvo-cli consistir: the recorded consistency check of a period.
#include "cli/command_line.h"
#include "cli/command_rights.h"

#include "core/consistency/consistency_check.h"
#include "core/db/connection.h"
#include "core/session.h"

namespace quarvo {

int consistir(const OpcoesGlobais& g, const QString&, const QStringList& argumentos)
{
    // The period is read before signing in, so the arguments are dealt with before the database is
    // involved.
    const auto [de, ate] = periodoInformado(argumentos);
    SessaoAtual sessao;
    Conexao conexao;
    entrar(g, conexao, sessao, acaoDoComando(QStringLiteral("consistir")));
    // The callback prints each finding as a status line with its record's idcoleta; the totals
    // follow after the call.
    const ResultadoConsistencia r = ConsistirRegistros(conexao, sessao, registrosDoPeriodo(conexao, sessao, de, ate), {}, [](const Constatacao& c) {
        escreverStatus(QStringLiteral("%1: %2").arg(c.idcoleta).arg(c.texto));
    });
    escrever(stdout,
             QStringLiteral("Registros consistidos: %1. Com inconsistência: %2. Sem inconsistência: %3")
                 .arg(r.registros)
                 .arg(r.reprovados)
                 .arg(r.registros - r.reprovados));
    escrever(stdout, QStringLiteral("Fim da consistência de dados."));
    // Findings do not make the command fail: 10 records with 3 rejected print 10, 3 and 7 and
    // still exit with Sucesso.
    return Sucesso;
}

} // namespace quarvo
