// quarvo-cli exportar-sap: preparation and export of a period to the SAP staging tables.
#include "cli/command_line.h"
#include "cli/command_rights.h"

#include "core/base/errors.h"
#include "core/db/connection.h"
#include "core/sapexport/sap_export.h"
#include "core/session.h"

namespace quarvo {

// Preparation, then the export of every ready row; a run that was rolled
// back exits non-zero.
int exportarSap(const OpcoesGlobais& g, const QString&, const QStringList& argumentos)
{
    const auto [de, ate] = periodoInformado(argumentos);
    SessaoAtual sessao;
    Conexao conexao;
    entrar(g, conexao, sessao, acaoDoComando(QStringLiteral("exportar-sap")));
    Preparacao preparacao = PrepararExportacao(conexao, sessao, lerPermissoesExportacao(conexao, sessao), {de, ate, std::nullopt});
    if (!preparacao.erro.isEmpty())
        throw Erro(preparacao.erro);
    escrever(stdout, preparacao.mensagem());
    Acompanhamento acompanhamento;
    acompanhamento.aguardando = [](const QString& texto) { escrever(stdout, texto); };
    const ResultadoExportacao r = ExportarParaSap(conexao, sessao, preparacao.linhas, acompanhamento);
    for (const LinhaExportacao& l : std::as_const(preparacao.linhas))
        escreverStatus(QStringLiteral("%1 %2: %3").arg(nomeTipoExportacao(l.tipo)).arg(l.idcoleta).arg(l.status));
    if (r.desfecho != ResultadoExportacao::Concluida)
        throw Erro(r.mensagem);
    escrever(stdout, QStringLiteral("Registros exportados: %1").arg(r.exportados));
    escrever(stdout, r.mensagem);
    return Sucesso;
}

} // namespace quarvo
