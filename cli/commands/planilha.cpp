// quarvo-cli planilha: the review screen's spreadsheet of a period.
#include "cli/command_line.h"
#include "cli/command_rights.h"

#include "core/base/errors.h"
#include "core/db/connection.h"
#include "core/review/summary_list.h"
#include "core/review/summary_query.h"
#include "core/session.h"
#include "core/spreadsheet/spreadsheet.h"

#include <QDir>

namespace quarvo {

int planilha(const OpcoesGlobais& g, const QString&, const QStringList& argumentos)
{
    const auto [de, ate] = periodoInformado(argumentos);
    const qsizetype i = argumentos.indexOf(QStringLiteral("--saida"));
    if (i < 0 || i + 1 >= argumentos.size())
        throw Erro(QStringLiteral("Informe o arquivo com --saida ARQUIVO.xlsx."));
    const QString saida = argumentos[i + 1];
    SessaoAtual sessao;
    Conexao conexao;
    entrar(g, conexao, sessao, acaoDoComando(QStringLiteral("planilha")));
    // The list a filter change shows: every record of the period, ignored ones too.
    const ListaResumo lista =
        lerResumo(conexao, montarConsultaResumo(SelecaoResumo::filtrada(de, ate.addDays(1), {}), conexao.dialeto(), sessao.IdUnidade));
    gravarPlanilhaColetas(lista, saida);
    escrever(stdout,
             QStringLiteral("%1 (%2 registros em %3)").arg(MensagemPlanilhaGerada).arg(lista.quantidade()).arg(QDir::toNativeSeparators(saida)));
    return Sucesso;
}

} // namespace quarvo
