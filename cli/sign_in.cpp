/*
 * Signs a user in without a dialog. The database settings go from the INI file into the session,
 * the login and password pass once through the shared login routine, and the user's company and
 * unit pairs are then read and narrowed to one. That pair is written to the session only after
 * every check has passed, so a throw leaves it without a newly chosen company or unit.
 */
#include "cli/sign_in.h"

#include "cli/command_line.h"

#include "core/base/errors.h"
#include "core/config/system_ini.h"
#include "core/db/connection.h"
#include "core/session.h"
#include "core/startup/sign_in.h"
#include "core/startup/unit_selection.h"

#include <utility>

namespace quarvo {

namespace {

// One attempt: the password comes once, from standard input.
class LoginDaLinhaDeComando : public PedidoDeLogin {
public:
    explicit LoginDaLinhaDeComando(Credenciais credenciais) : credenciais_(std::move(credenciais)) {}
    // Hands the credentials over and leaves nullopt behind, so a second request gets nothing
    // instead of the same password again.
    std::optional<Credenciais> pedir() override { return std::exchange(credenciais_, std::nullopt); }
    void senhaInvalida() override { throw Erro(MensagemSenhaInvalida); }

private:
    std::optional<Credenciais> credenciais_;
};

} // namespace

void entrarComoUsuario(Conexao& conexao, SessaoAtual& sessao, const ArquivoIni& ini, const QString& login, const QString& senha,
                       std::optional<int> empresa, std::optional<int> unidade)
{
    const ConfiguracaoBanco configuracao = lerConfiguracaoBanco(ini);
    if (configuracao.banco.isEmpty())
        throw Erro(QStringLiteral("O sistema não está configurado: use \"quarvo-cli configurar\" primeiro."));
    copiarParaSessao(configuracao, sessao);
    sessao.PortaIButton = lerPortaIButton(ini);

    // Auto-commit is on only for the login itself; the pair lookup, a default grant and the name
    // loading run with it off, up to the commit at the end.
    conexao.definirAutoCommit(true);
    LoginDaLinhaDeComando pedido({login, senha});
    if (EfetuarLogin(conexao, sessao, ini, pedido) != DesfechoLogin::Entrou)
        throw Erro(MensagemSenhaInvalida);
    conexao.definirAutoCommit(false);

    QList<ParEmpresaUnidade> pares = paresParaEntrar(conexao, sessao);
    if (pares.isEmpty()) {
        concederParPadrao(conexao, sessao);
        pares = paresParaEntrar(conexao, sessao);
        if (pares.isEmpty())
            throw Erro(QStringLiteral("Sistema abortado! Não foi criado o relacionamento."));
    }
    std::optional<ParEmpresaUnidade> escolhido;
    if (empresa || unidade) {
        // An omitted number matches every pair and the first match wins: with pairs 1/1, 1/2 and
        // 2/1, giving only unit 1 picks 1/1.
        for (const ParEmpresaUnidade& p : pares)
            if (!escolhido && (!empresa || p.idEmpresa == *empresa) && (!unidade || p.idUnidade == *unidade))
                escolhido = p;
    } else if (pares.size() == 1) {
        escolhido = pares.first();
    }
    if (!escolhido) {
        QString lista;
        for (const ParEmpresaUnidade& p : pares)
            lista += QStringLiteral("\n  --empresa %1 --unidade %2  (%3 / %4)").arg(p.idEmpresa).arg(p.idUnidade).arg(p.nomeEmpresa, p.nomeUnidade);
        throw Erro(QStringLiteral("Escolha a empresa e a unidade do usuário %1:").arg(login) + lista);
    }
    sessao.IdEmpresa = escolhido->idEmpresa;
    sessao.NomeEmpresa = escolhido->nomeEmpresa;
    sessao.IdUnidade = escolhido->idUnidade;
    sessao.NomeUnidade = escolhido->nomeUnidade;
    carregarNomes(conexao, sessao);
    conexao.commit();
}

} // namespace quarvo
