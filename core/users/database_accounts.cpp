/*
 * Creates, drops and re-grants the database accounts of application users by running the
 * statements of the server's account dialect. Each public operation first refuses protected
 * logins, then takes the administrative connection from AdministradorDeContas, which may ask a
 * person for a server account, and then runs its statements one by one outside any transaction.
 * Refusals that merely say the wanted state already holds are passed over, so the operations can
 * be repeated.
 */
#include "core/users/database_accounts.h"
#include "core/users/account_statements.h"

#include "core/base/errors.h"
#include "core/db/connection.h"

#include <QSqlQuery>

namespace quarvo {

namespace {

// Runs each statement; a refusal that tolerado accepts is passed over.
void executarTodos(Conexao& conexao, const QStringList& comandos, const std::function<bool(const QString&)>& tolerado = {})
{
    // The first refusal not accepted ends the loop by exception, and the statements already run
    // stay in effect. Without tolerado every refusal is thrown.
    for (const QString& comando : comandos) {
        try {
            conexao.executarForaDeTransacao(comando);
        } catch (const ErroBanco& erro) {
            if (!tolerado || !tolerado(erro.codigo()))
                throw;
        }
    }
}

bool podeAdministrar(Conexao& conexao)
{
    QSqlQuery q = conexao.executar(DialetoDeContas::de(conexao.parametros().tipo).consultaPodeAdministrarContas());
    return q.next() && q.value(0).toInt() > 0;
}

QStringList linhas(Conexao& conexao, const QString& sql, const QVariantMap& parametros = {})
{
    QStringList valores;
    conexao.percorrer(sql, parametros, [&](QSqlQuery& q) { valores << q.value(0).toString(); });
    return valores;
}

} // namespace

AdministradorDeContas::AdministradorDeContas(Conexao& programa, PedirContaDoServidor pedir) : programa_(programa), pedir_(std::move(pedir)) {}

AdministradorDeContas::~AdministradorDeContas() = default;

Conexao& AdministradorDeContas::conexao()
{
    // An administrative connection opened earlier wins. Until there is one, the program's own
    // account is asked again on each call, as that answer is not kept.
    if (propria_)
        return *propria_;
    if (podeAdministrar(programa_))
        return programa_;
    const QString semDireito = QStringLiteral("A conta %1, com que o programa se conecta ao banco de dados, não pode criar contas no servidor")
                                   .arg(programa_.parametros().usuario);
    // Having no callback counts the same as a person who gave up.
    const std::optional<ContaDoServidor> conta = pedir_ ? pedir_() : std::nullopt;
    if (!conta)
        throw SemContaAdministrativa(semDireito + QStringLiteral(" e nenhuma conta de administrador do servidor foi informada."));
    // Server and database are copied from the program's connection; only the account differs.
    ParametrosConexao parametros = programa_.parametros();
    parametros.usuario = conta->usuario;
    parametros.senha = conta->senha;
    auto propria = std::make_unique<Conexao>(QStringLiteral("contas_do_servidor"));
    propria->abrir(parametros);
    if (!podeAdministrar(*propria))
        throw SemContaAdministrativa(QStringLiteral("A conta %1 também não pode criar contas no servidor (é preciso o direito CREATE USER e "
                                                    "o de conceder direitos no banco de dados).")
                                         .arg(conta->usuario));
    // Kept only after it has opened and proved its rights: a wrong password or a weak account
    // leaves propria_ empty, and the next call asks again.
    propria_ = std::move(propria);
    return *propria_;
}

void exigirContaAdministravel(AdministradorDeContas& contas, const QString& login)
{
    const Conexao& programa = contas.programa();
    QStringList proibidas = DialetoDeContas::de(programa.parametros().tipo).contasDoServidor();
    // Calling conexao() here can prompt for the administrator's account or throw
    // SemContaAdministrativa, so even this check needs administrative access.
    proibidas << programa.parametros().usuario << contas.conexao().parametros().usuario;
    // Case is ignored, so "ROOT" is refused like "root"; the prefix test also covers "mysql."
    // names that the list lacks.
    for (const QString& conta : std::as_const(proibidas))
        if (login.compare(conta, Qt::CaseInsensitive) == 0 || login.startsWith(QLatin1String("mysql."), Qt::CaseInsensitive))
            throw Recusa(QStringLiteral("O login %1 é de uma conta do servidor de banco de dados que o programa não administra. "
                                        "Escolha outro login.")
                             .arg(login));
}

bool ContaExiste(Conexao& conexao, const QString& login)
{
    QSqlQuery q = conexao.executar(DialetoDeContas::de(conexao.parametros().tipo).consultaContaExiste(), {{QStringLiteral("login"), login}});
    return q.next() && q.value(0).toInt() > 0;
}

void CriarContaBanco(AdministradorDeContas& contas, const QString& login, const QString& senha)
{
    exigirContaAdministravel(contas, login);
    Conexao& conexao = contas.conexao();
    const DialetoDeContas& d = DialetoDeContas::de(conexao.parametros().tipo);
    const QString senhaDaConta = d.senhaDaConta(senha);
    bool existia = false;
    executarTodos(conexao, d.comandosCriarConta(login, senhaDaConta, conexao.parametros().banco), [&](const QString& codigo) {
        // The flag stays set once any statement reports an existing account, while the loop goes
        // on. If only the '%' account exists on MySQL, the 'localhost' one is still created.
        existia = existia || d.contaJaExiste(codigo);
        return d.contaJaExiste(codigo);
    });
    // Sets the password on the whole account, including a part created just now, which leaves both
    // hosts equal. Nothing is tolerated this time: the account must exist by now.
    if (existia)
        executarTodos(conexao, d.comandosAlterarSenhaConta(login, senhaDaConta));
}

void RemoverContaBanco(AdministradorDeContas& contas, const QString& login)
{
    exigirContaAdministravel(contas, login);
    Conexao& conexao = contas.conexao();
    const DialetoDeContas& d = DialetoDeContas::de(conexao.parametros().tipo);
    executarTodos(conexao, d.comandosExcluirConta(login), [&d](const QString& codigo) { return d.contaNaoExiste(codigo); });
}

bool ConcederDireitosBanco(AdministradorDeContas& contas, const QString& banco, const QString& login, bool gereUsuarios, bool incluir, bool alterar,
                           bool excluir)
{
    exigirContaAdministravel(contas, login);
    Conexao& conexao = contas.conexao();
    const DialetoDeContas& d = DialetoDeContas::de(conexao.parametros().tipo);
    const QStringList revogar = d.comandosRevogarDireitos(login, banco); // checks the login before anything runs
    if (!ContaExiste(conexao, login))
        return false;
    TabelasDaConta tabelas;
    // Holds every table the query lists; the MySQL dialect sorts out the users' and the program's
    // own.
    tabelas.dados = linhas(conexao, conexao.dialeto().consultaTabelas());
    QStringList colunas = linhas(conexao, d.consultaColunas(), {{QStringLiteral("tabela"), QStringLiteral("tbusuario")}});
    // This is where the password digest is kept out of the column grants on MySQL: the dialect
    // grants select on whatever columns remain.
    colunas.removeIf([](const QString& c) { return c.compare(QLatin1String("senha"), Qt::CaseInsensitive) == 0; });
    tabelas.colunasDeUsuario = colunas;
    // Revoking has to come first, or it would undo the new grants. There is no transaction around
    // the two, so if a grant fails the old rights are already gone; running the operation again
    // rebuilds them.
    executarTodos(conexao, revogar, [&d](const QString& codigo) { return d.direitoInexistente(codigo); });
    executarTodos(conexao, d.comandosConcederDireitos(login, banco, tabelas, gereUsuarios, incluir, alterar, excluir));
    return true;
}

} // namespace quarvo
