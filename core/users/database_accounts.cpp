#include "core/users/database_accounts.h"

#include "core/db/connection.h"

#include <QSqlQuery>

namespace quarvo {

namespace {

// What the account statements take for the password: the server's hash of
// it where the dialect has one, otherwise the password itself.
QString senhaParaConta(Conexao& conexao, const QString& senha)
{
    const QString consulta = conexao.dialeto().consultaHashSenhaConta();
    if (consulta.isEmpty())
        return senha;
    QSqlQuery q = conexao.executar(consulta, {{QStringLiteral("senha"), senha}});
    return q.next() ? q.value(0).toString() : QString();
}

void executarTodos(Conexao& conexao, const QStringList& comandos)
{
    for (const QString& comando : comandos)
        conexao.executarDireto(comando);
}

} // namespace

void CriarContaBanco(Conexao& conexao, const QString& login, const QString& senha)
{
    const Dialeto& d = conexao.dialeto();
    const QStringList comandos = d.comandosCriarConta(login, senhaParaConta(conexao, senha), conexao.parametros().banco);
    executarTodos(conexao, comandos);
}

void AlterarSenhaContaBanco(Conexao& conexao, const QString& login, const QString& senha)
{
    executarTodos(conexao, conexao.dialeto().comandosAlterarSenhaConta(login, senhaParaConta(conexao, senha)));
}

void RemoverContaBanco(Conexao& conexao, const QString& login)
{
    executarTodos(conexao, conexao.dialeto().comandosExcluirConta(login));
}

void ConcederDireitosBanco(Conexao& conexao, const QString& banco, const QString& login, bool criarUsuario, bool incluir,
                           bool alterar, bool excluir)
{
    const Dialeto& d = conexao.dialeto();
    if (criarUsuario)
        executarTodos(conexao, d.comandosConcederTudo(login, banco, login == QLatin1String("ADMINISTRADOR")));
    executarTodos(conexao, d.comandosConcederDireitos(login, banco, incluir, alterar, excluir));
}

} // namespace quarvo
