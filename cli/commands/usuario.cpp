// quarvo-cli usuario: the users window's routines for a shell (an
// administrator locked out, or many people at once). Each routine checks the
// signed-in user's rights itself; listing every user needs the right to
// manage users.
#include "cli/command_line.h"
#include "cli/command_rights.h"

#include "core/base/errors.h"
#include "core/db/connection.h"
#include "core/session.h"
#include "core/users/rights.h"
#include "core/users/user_management.h"

#include <QMap>

namespace quarvo {

namespace {

// The options of a subcommand: "--nome X" pairs and bare "--flags".
class Opcoes {
public:
    // comValor names the options that take the next argument as their value; another option is
    // stored as a flag with an empty value. Bare words keep their order wherever they stand, so
    // "criar --nome NOME LOGIN" gives criar and LOGIN as positions 0 and 1.
    Opcoes(const QStringList& argumentos, const QStringList& comValor)
    {
        for (qsizetype i = 0; i < argumentos.size(); ++i) {
            const QString& a = argumentos[i];
            if (!a.startsWith(QLatin1String("--"))) {
                posicionais_ << a;
            } else if (comValor.contains(a)) {
                // a remains bound to the option after i moves on, so the message and the key below
                // still name the option and not its value.
                if (++i >= argumentos.size())
                    throw Erro(QStringLiteral("%1 precisa de um valor.").arg(a));
                valores_.insert(a, argumentos[i]);
            } else {
                valores_.insert(a, QString());
            }
        }
    }
    // Past the end this gives an empty string, which is how a missing subcommand or login is
    // noticed.
    QString posicional(qsizetype i) const { return posicionais_.value(i); }
    // Needed beside valor, since a flag that is present and an option that is absent both give an
    // empty text there.
    bool tem(const char* opcao) const { return valores_.contains(QString::fromLatin1(opcao)); }
    QString valor(const char* opcao) const { return valores_.value(QString::fromLatin1(opcao)); }
    // The default stands in only for an absent option. One that is present must convert:
    // "--empresa abc" throws and does not fall back to padrao.
    int numero(const char* opcao, int padrao) const
    {
        if (!tem(opcao))
            return padrao;
        bool ok = false;
        const int n = valor(opcao).toInt(&ok);
        if (!ok)
            throw Erro(QStringLiteral("--%1 precisa de um número: %2").arg(QString::fromLatin1(opcao + 2), valor(opcao)));
        return n;
    }

private:
    QStringList posicionais_;
    QMap<QString, QString> valores_;
};

// Empty parts are dropped, so an absent option gives an empty list and "incluir,,alterar" gives
// two names. Spaces are kept: in "incluir, alterar" the second name has a leading blank and is
// refused as unknown.
QStringList lista(const QString& texto)
{
    return texto.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Only switches rights on; a right that is not named keeps the value u came with. acesso-integral
// sets its own flag and all the others this function knows, so it needs no companions. An unknown
// name throws.
void aplicarDireitos(Usuario& u, const QStringList& direitos)
{
    for (const QString& d : direitos) {
        if (d == QLatin1String("incluir"))
            u.incluir = true;
        else if (d == QLatin1String("alterar"))
            u.alterar = true;
        else if (d == QLatin1String("excluir"))
            u.excluir = true;
        else if (d == QLatin1String("imprimir"))
            u.imprimir = true;
        else if (d == QLatin1String("criar-usuarios"))
            u.criarUsuario = true;
        else if (d == QLatin1String("todos-menus"))
            u.todosMenus = true;
        else if (d == QLatin1String("todas-operacoes"))
            u.todasOperacoes = true;
        else if (d == QLatin1String("acesso-integral"))
            u.acessoIntegral = u.todasOperacoes = u.todosMenus = u.criarUsuario = u.incluir = u.alterar = u.excluir = u.imprimir = true;
        else
            throw Erro(QStringLiteral("Direito desconhecido: %1").arg(d));
    }
}

void aplicarExportacoes(Usuario& u, const QStringList& exporta)
{
    // All three start at false, so a mapping that is not named is a definite no and not left
    // unset: "producao" alone gives yes, no, no, and an empty list gives three times no.
    u.exportaProducao = u.exportaAbastecimento = u.exportaHoraMecanica = false;
    for (const QString& e : exporta) {
        if (e == QLatin1String("producao"))
            u.exportaProducao = true;
        else if (e == QLatin1String("abastecimento"))
            u.exportaAbastecimento = true;
        else if (e == QLatin1String("horamecanica"))
            u.exportaHoraMecanica = true;
        else
            throw Erro(QStringLiteral("Mapeamento de exportação desconhecido: %1").arg(e));
    }
}

QString sn(bool v)
{
    return v ? QStringLiteral("S") : QStringLiteral("N");
}

// Keeps three states apart in the listing: S, N, and "-" where no value is recorded.
QString snOpcional(const std::optional<bool>& v)
{
    return v ? sn(*v) : QStringLiteral("-");
}

// Account warnings go to standard error; the row was saved all the same.
int comAvisos(const QStringList& avisos, const QString& feito)
{
    escrever(stdout, feito);
    for (const QString& a : avisos)
        escrever(stderr, QStringLiteral("Aviso: ") + a);
    // Warnings get a code of their own, so a script can tell a clean save from one that needs
    // attention on the server account.
    return avisos.isEmpty() ? Sucesso : GravadoComAvisos;
}

} // namespace

QString usoDoUsuario()
{
    return QStringLiteral(
        "usuario criar LOGIN --nome NOME [--empresa E] [--direitos incluir,alterar,excluir,imprimir,criar-usuarios,acesso-integral,"
        "todos-menus,todas-operacoes] [--exporta producao,abastecimento,horamecanica]   (a nova senha na segunda linha da entrada)\n"
        "  usuario senha LOGIN [--empresa E]   (a nova senha na segunda linha da entrada)\n"
        "  usuario excluir LOGIN [--empresa E]\n"
        "  (criar, senha e excluir: --conta-servidor CONTA, cuja senha vem na linha seguinte da entrada, quando a conta do programa\n"
        "   não pode criar contas no servidor)\n"
        "  usuario unidade LOGIN --empresa E --unidade U [--remover]\n"
        "  usuario menu LOGIN [--empresa E] --permitir|--retirar ACAO\n"
        "  usuario listar");
}

// Checks the subcommand, signs in once with the action of the users window, then handles each
// subcommand in a block that returns. What reaches the end is menu.
int usuario(const OpcoesGlobais& g, const QString&, const QStringList& argumentos)
{
    // Only options followed by a value belong in this list. --remover is left out on purpose:
    // listed, it would swallow the argument after it.
    const Opcoes o(argumentos,
                   {QStringLiteral("--nome"), QStringLiteral("--empresa"), QStringLiteral("--unidade"), QStringLiteral("--direitos"),
                    QStringLiteral("--exporta"), QStringLiteral("--permitir"), QStringLiteral("--retirar"), QStringLiteral("--conta-servidor")});
    const QString sub = o.posicional(0);
    const QString login = o.posicional(1);
    const QStringList comLogin = {QStringLiteral("criar"), QStringLiteral("senha"), QStringLiteral("excluir"), QStringLiteral("unidade"),
                                  QStringLiteral("menu")};
    // listar is the one subcommand that needs no login. The check comes before sign-in, so a
    // mistyped call prints the usage without connecting.
    if ((sub != QLatin1String("listar") && !comLogin.contains(sub)) || (comLogin.contains(sub) && login.isEmpty())) {
        escrever(stderr, QStringLiteral("uso: quarvo-cli ") + usoDoUsuario());
        return UsoIncorreto;
    }

    SessaoAtual sessao;
    Conexao conexao;
    entrar(g, conexao, sessao, acaoDoComando(QStringLiteral("usuario")));
    // The default comes from the session, so this must stay after entrar.
    const int empresa = o.numero("--empresa", sessao.IdEmpresa);
    // The administrator's server account, read from the input only when the
    // program's own may not manage accounts.
    const PedirContaDoServidor pedirConta = [&o]() -> std::optional<ContaDoServidor> {
        // No value means that the caller offered no server account; nothing is read from the input
        // then.
        if (!o.tem("--conta-servidor"))
            return std::nullopt;
        // Reads a line of input at the moment it is called, not when the lambda is made, so its
        // place in the input depends on what was read before.
        return ContaDoServidor{o.valor("--conta-servidor"), proximaLinhaDaEntrada()};
    };

    if (sub == QLatin1String("listar")) {
        // ListarUsuarios is given no session and so cannot check the user's rights; the check has
        // to come first here.
        exigirGestaoDeUsuarios(conexao, sessao);
        // The twelve headings must stay in the order of the values joined below, as the columns
        // are matched by position alone.
        escrever(stdout,
                 QStringLiteral("empresa\tlogin\tnome\tativo\tcriar\tmenus\tincluir\talterar\texcluir\tproducao\tabastecimento\thoramecanica"));
        for (const Usuario& u : ListarUsuarios(conexao))
            escrever(stdout,
                     QStringList{QString::number(u.idempresa), u.login, u.nome, sn(u.ativo), sn(u.criarUsuario), sn(u.todosMenus), sn(u.incluir),
                                 sn(u.alterar), sn(u.excluir), snOpcional(u.exportaProducao), snOpcional(u.exportaAbastecimento),
                                 snOpcional(u.exportaHoraMecanica)}
                         .join(QLatin1Char('\t')));
        return Sucesso;
    }
    if (sub == QLatin1String("criar")) {
        Usuario u;
        u.login = login;
        u.idempresa = empresa;
        u.nome = o.valor("--nome");
        // Rights and mappings are converted before the password is read and before anything is
        // saved, so a misspelled name ends the command with no user created.
        aplicarDireitos(u, lista(o.valor("--direitos")));
        aplicarExportacoes(u, lista(o.valor("--exporta")));
        // Must be read before GravarUsuario is called, because pedirConta may take the next line
        // during that call. In the other order the new user's password and the server account's
        // would change places.
        const QString senha = proximaLinhaDaEntrada();
        return comAvisos(GravarUsuario(conexao, sessao, u, true, senha, pedirConta), QStringLiteral("Usuário %1 criado.").arg(login));
    }
    if (sub == QLatin1String("senha")) {
        // Same order as for criar: the new password first, then the server account's line if it is
        // asked for.
        const QString senha = proximaLinhaDaEntrada();
        return comAvisos(AlterarSenhaUsuario(conexao, sessao, login, empresa, senha, pedirConta),
                         QStringLiteral("Senha do usuário %1 alterada.").arg(login));
    }
    // There is no new password here, so the first line pedirConta reads is the server account's.
    if (sub == QLatin1String("excluir"))
        return comAvisos(ExcluirUsuario(conexao, sessao, login, empresa, pedirConta), QStringLiteral("Usuário %1 excluído.").arg(login));
    if (sub == QLatin1String("unidade")) {
        // --empresa is required although empresa has a default, so a unit is not granted or
        // removed in the session's company just because the option was forgotten.
        if (!o.tem("--empresa") || !o.tem("--unidade"))
            throw Erro(QStringLiteral("Informe --empresa e --unidade."));
        // The 0 is never used, as the presence of --unidade has just been checked.
        const int unidade = o.numero("--unidade", 0);
        if (o.tem("--remover"))
            RetirarUnidade(conexao, sessao, login, empresa, unidade);
        else
            LiberarUnidade(conexao, sessao, login, empresa, unidade);
        escrever(stdout, QStringLiteral("Unidades do usuário %1 atualizadas.").arg(login));
        return Sucesso;
    }
    const bool permitir = o.tem("--permitir");
    // The two are equal when both options are given or neither is, and both cases are refused;
    // past this point exactly one is present.
    if (permitir == o.tem("--retirar"))
        throw Erro(QStringLiteral("Informe --permitir ACAO ou --retirar ACAO."));
    const QString acao = permitir ? o.valor("--permitir") : o.valor("--retirar");
    // The action name typed by the user serves for both text arguments, since the shell has no
    // menu caption to pass.
    DefinirMenu(conexao, sessao, login, empresa, acao, acao, permitir);
    escrever(stdout,
             QStringLiteral("Menu %1 %2 para o usuário %3.").arg(acao, permitir ? QStringLiteral("permitido") : QStringLiteral("retirado"), login));
    return Sucesso;
}

} // namespace quarvo
