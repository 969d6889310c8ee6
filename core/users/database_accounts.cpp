#include "core/users/database_accounts.h"

#include "core/db/connection.h"
#include "core/errors.h"

#include <QSqlQuery>

#include <functional>

namespace quarvo {

namespace {

// Runs each statement; a refusal that tolerado accepts is passed over.
void executarTodos(Conexao& conexao, const QStringList& comandos, const std::function<bool(const QString&)>& tolerado = {})
{
    for (const QString& comando : comandos) {
        try {
            conexao.executarForaDeTransacao(comando);
        } catch (const ErroBanco& erro) {
            if (!tolerado || !tolerado(erro.codigo()))
                throw;
        }
    }
}

bool contaExiste(Conexao& conexao, const QString& login)
{
    QSqlQuery q = conexao.executar(conexao.dialeto().consultaContaExiste(), {{QStringLiteral("login"), login}});
    return q.next() && q.value(0).toInt() > 0;
}

} // namespace

void CriarContaBanco(Conexao& conexao, const QString& login, const QString& senha)
{
    const Dialeto& d = conexao.dialeto();
    const QString senhaDaConta = d.senhaDaConta(senha);
    bool existia = false;
    executarTodos(conexao, d.comandosCriarConta(login, senhaDaConta, conexao.parametros().banco), [&](const QString& codigo) {
        existia = existia || d.contaJaExiste(codigo);
        return d.contaJaExiste(codigo);
    });
    if (existia)
        executarTodos(conexao, d.comandosAlterarSenhaConta(login, senhaDaConta));
}

void AlterarSenhaContaBanco(Conexao& conexao, const QString& login, const QString& senha)
{
    const Dialeto& d = conexao.dialeto();
    executarTodos(conexao, d.comandosAlterarSenhaConta(login, d.senhaDaConta(senha)));
}

void RemoverContaBanco(Conexao& conexao, const QString& login)
{
    const Dialeto& d = conexao.dialeto();
    executarTodos(conexao, d.comandosExcluirConta(login), [&d](const QString& codigo) { return d.contaNaoExiste(codigo); });
}

bool ConcederDireitosBanco(Conexao& conexao, const QString& banco, const QString& login, bool criarUsuario, bool incluir,
                           bool alterar, bool excluir)
{
    const Dialeto& d = conexao.dialeto();
    const QStringList revogar = d.comandosRevogarDireitos(login, banco); // checks the login before anything runs
    if (!contaExiste(conexao, login))
        return false;
    // The program's own account would lose the right to give its rights back.
    if (login.compare(conexao.parametros().usuario, Qt::CaseInsensitive) == 0)
        return true;
    executarTodos(conexao, revogar, [&d](const QString& codigo) { return d.direitoInexistente(codigo); });
    executarTodos(conexao, d.comandosConcederLeitura(login, banco));
    if (criarUsuario)
        executarTodos(conexao, d.comandosConcederTudo(login, banco, login == QLatin1String("ADMINISTRADOR")));
    executarTodos(conexao, d.comandosConcederDireitos(login, banco, incluir, alterar, excluir));
    return true;
}

} // namespace quarvo
