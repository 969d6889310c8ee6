/*
 * Ties each shell command to the menu action a user must be allowed to use. One static table is
 * the source for both the lookup by command name and the text of --help. Reports take a second
 * route: a registration report brings its own action, and other report names fall back to the
 * table under a key that starts with "relatorio ". The command functions pass the result to entrar
 * when they sign in.
 */
#include "cli/command_rights.h"

#include "core/base/errors.h"
#include "core/report/registration_reports.h"

#include <QStringList>

namespace quarvo {

const QList<AcaoDoComando>& acoesDosComandos()
{
    static const QList<AcaoDoComando> acoes = {
        {QStringLiteral("importar"), QStringLiteral("acEquipColetar"), QStringLiteral("Coletar")},
        {QStringLiteral("coletar"), QStringLiteral("acEquipColetar"), QStringLiteral("Coletar")},
        {QStringLiteral("datahora"), QStringLiteral("acEquipColetar"), QStringLiteral("Coletar")},
        {QStringLiteral("enviar-configuracao"), QStringLiteral("acCadColetores"), QStringLiteral("Coletores")},
        {QStringLiteral("formatar"), QStringLiteral("acUtilOpcoes"), QStringLiteral("Opções")},
        {QStringLiteral("consistir"), QStringLiteral("acRelColetasPeriodo"), QStringLiteral("Coletas por período")},
        {QStringLiteral("planilha"), QStringLiteral("acRelColetasPeriodo"), QStringLiteral("Coletas por período")},
        {QStringLiteral("exportar-sap"), QStringLiteral("acEquipExportaSap"), QStringLiteral("Exportar dados para SAP")},
        {QStringLiteral("usuario"), QStringLiteral("acConfUsuario"), QStringLiteral("Usuários")},
        {QStringLiteral("relatorio coletas-do-dia"), QStringLiteral("acRelColetasdodia"), QStringLiteral("Coletas do dia")},
        {QStringLiteral("relatorio respostas-ocorrencia"), QStringLiteral("acRelOcorrencias"), QStringLiteral("Ocorrências")},
    };
    return acoes;
}

AcaoDoComando acaoDoComando(const QString& comando)
{
    // The match is exact and case-sensitive, and the row is returned as a copy.
    for (const AcaoDoComando& a : acoesDosComandos())
        if (a.comando == comando)
            return a;
    // Throwing here stops a command with no row before it can sign in without an action to check.
    throw Erro(QStringLiteral("O comando %1 não tem ação do menu definida.").arg(comando));
}

AcaoDoComando acaoDoRelatorio(const QString& nome)
{
    // Registration reports have no row of their own in the table. Without one, coletas-do-dia is
    // looked up as "relatorio coletas-do-dia" and gives acRelColetasdodia.
    if (const RelatorioDeCadastro* cadastro = relatorioDeCadastro(nome))
        return {QStringLiteral("relatorio ") + nome, cadastro->acao, QStringLiteral("Relatórios › Cadastros › ") + nome};
    return acaoDoComando(QStringLiteral("relatorio ") + nome);
}

QString textoDasAcoes()
{
    QStringList linhas;
    for (const AcaoDoComando& a : acoesDosComandos())
        linhas << QStringLiteral("  %1: %2 (%3)").arg(a.comando, a.legenda, a.acao);
    linhas << QStringLiteral("  relatorio NOME (de cadastro): a ação do relatório no menu Relatórios › Cadastros");
    return linhas.join(QLatin1Char('\n'));
}

} // namespace quarvo
