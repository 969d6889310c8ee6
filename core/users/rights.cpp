/*
 * Takes one snapshot of the user's rights from the database and answers the member checks from it
 * without another query, while the free functions at the end read afresh on each call. A check
 * passes by returning and refuses by throwing.
 */
#include "core/users/rights.h"

#include "core/base/errors.h"
#include "core/db/connection.h"
#include "core/session.h"

#include <QSqlQuery>

namespace quarvo {

Direitos Direitos::ler(Conexao& conexao, const SessaoAtual& sessao)
{
    Direitos d;
    d.login_ = sessao.Login;
    d.menus_ = LerPermissoesMenu(conexao, sessao);
    d.operacoes_ = lerPermissoes(conexao, sessao.Login, sessao.IdEmpresa);
    QSqlQuery q = conexao.executar(
        QStringLiteral("select criarusuario from tbusuario %1 where login = :login and idempresa = :idempresa").arg(sessao.HintNolock),
        {{QStringLiteral("login"), sessao.Login}, {QStringLiteral("idempresa"), sessao.IdEmpresa}});
    // Without a row in this company next() fails and the flag is false. Padding is trimmed, so "S
    // " still grants.
    d.gereUsuarios_ = q.next() && q.value(0).toString().trimmed() == QLatin1String("S");
    return d;
}

void Direitos::exigirAcao(const QString& acao, const QString& legenda) const
{
    if (!menus_.permite(acao))
        throw SemDireito(QStringLiteral("O usuário %1 não tem permissão para o menu \"%2\" (%3) nesta empresa.").arg(login_, legenda, acao));
}

void Direitos::exigir(OperacaoRegistro operacao) const
{
    exigirOperacao(operacoes_, operacao, login_);
}

void Direitos::exigirGestaoDeUsuarios() const
{
    if (!gereUsuarios_)
        throw SemDireito(QStringLiteral("O usuário %1 não tem permissão para criar usuários.").arg(login_));
}

void exigirOperacao(Conexao& conexao, const SessaoAtual& sessao, OperacaoRegistro operacao)
{
    // Reads the operation flags alone, without the menu and criarusuario queries that
    // Direitos::ler would add.
    exigirOperacao(lerPermissoes(conexao, sessao.Login, sessao.IdEmpresa), operacao, sessao.Login);
}

void exigirGestaoDeUsuarios(Conexao& conexao, const SessaoAtual& sessao)
{
    Direitos::ler(conexao, sessao).exigirGestaoDeUsuarios();
}

} // namespace quarvo
