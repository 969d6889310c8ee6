/*
 * Keeps three things in step: the tbusuario rows, one for each company a login works in; the menu
 * and unit rows beside them; and the single database server account that serves the login in all
 * its companies. Calls that write check the signed-in user's rights first and change the tables
 * inside a transaction. Those that change users turn to the server account only after that
 * transaction is confirmed. A broken rule is thrown and stops the call, while an account statement
 * that fails after the save comes back as a warning, so the saved rows stand.
 */
#include "core/users/user_management.h"
#include "core/users/account_statements.h"

#include "core/base/errors.h"
#include "core/base/text/windows1252.h"
#include "core/db/connection.h"
#include "core/db/transaction.h"
#include "core/session.h"
#include "core/startup/sign_in.h"
#include "core/users/database_accounts.h"
#include "core/users/rights.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

namespace quarvo {

namespace {

QString sn(bool valor)
{
    return valor ? QStringLiteral("S") : QStringLiteral("N");
}

// Unset goes in as null, apart from "N", and lerSn reads it back as unset. ValidarUsuario refuses
// unset marks before a save gets this far.
QVariant snOuNulo(const std::optional<bool>& valor)
{
    return valor ? QVariant(sn(*valor)) : QVariant();
}

// Gives three answers: null or empty text is unset, "S" is true, and any other text, "N" included,
// is false.
std::optional<bool> lerSn(const QVariant& valor)
{
    if (valor.isNull() || valor.toString().isEmpty())
        return std::nullopt;
    return valor.toString() == QLatin1String("S");
}

// Reads the current record by column name, so the query must select all these columns and already
// stand on a record after next().
Usuario lido(const QSqlQuery& q)
{
    const auto v = [&q](const char* campo) { return q.value(QString::fromLatin1(campo)); };
    const auto flag = [&v](const char* campo) { return v(campo).toString() == QLatin1String("S"); };
    Usuario u;
    u.login = v("login").toString();
    u.idempresa = v("idempresa").toInt();
    u.nome = v("nomeusuario").toString();
    u.email = v("email").toString();
    u.telefone = v("telefone").toString();
    u.ramal = v("ramal").toString();
    u.celular = v("celular").toString();
    // Leans the other way from the flags below: only "N" makes a user inactive, so a null ativo
    // reads as active, while a null acessointegral reads as false.
    u.ativo = v("ativo").toString() != QLatin1String("N");
    u.acessoIntegral = flag("acessointegral");
    u.todasOperacoes = flag("todasoperacoes");
    u.todosMenus = flag("todosmenus");
    u.criarUsuario = flag("criarusuario");
    u.incluir = flag("opincluir");
    u.alterar = flag("opalterar");
    u.excluir = flag("opexcluir");
    u.imprimir = flag("opimprimir");
    u.exportaProducao = lerSn(v("exportaproducao"));
    u.exportaAbastecimento = lerSn(v("exportaabastecimento"));
    u.exportaHoraMecanica = lerSn(v("exportahoramecanica"));
    return u;
}

// The typed fields against their columns' widths.
void exigirLarguras(const Usuario& u)
{
    const struct {
        const QString& valor;
        int largura;
        const char* campo;
    } campos[] = {{u.login, 20, "Login"},       {u.nome, 45, "Nome"},  {u.email, 100, "E-mail"},
                  {u.telefone, 10, "Telefone"}, {u.ramal, 7, "Ramal"}, {u.celular, 10, "Celular"}};
    // Stops at the first field that is too long, in the order of the table above. A Telefone of 10
    // characters passes, one of 11 is refused.
    for (const auto& c : campos)
        if (c.valor.size() > c.largura)
            throw Recusa(QStringLiteral("O campo %1 aceita até %2 caracteres.").arg(QString::fromUtf8(c.campo)).arg(c.largura));
}

// The checks for any row come first; a new row adds the form of the login and its absence from
// this company. An existing row skips the login's form, so a user whose login cannot name a server
// account can still be saved, and GravarUsuario then warns about the account.
void exigirLinhaValida(Conexao& conexao, const Usuario& u, bool novo)
{
    if (u.login.trimmed().isEmpty())
        throw Recusa(QStringLiteral("Campo obrigatório não preenchido: Login"));
    if (u.nome.trimmed().isEmpty())
        throw Recusa(QStringLiteral("Campo obrigatório não preenchido: Nome"));
    // An optional tested this way tells whether it holds a value, not whether that value is true:
    // false passes, unset is refused.
    if (!u.exportaProducao || !u.exportaAbastecimento || !u.exportaHoraMecanica)
        throw Recusa(QStringLiteral("Marque ou desmarque cada mapeamento permitido para exportação (Produção, Abastecimento e Hora mecânica)."));
    exigirLarguras(u);
    if (novo && !Dialeto::loginDeContaValido(u.login))
        throw Recusa(QStringLiteral("Login inválido: \"%1\". Use de 1 a 20 letras sem acento, números, \".\", \"-\" ou \"_\".").arg(u.login));
    // Looks in this company alone. A login known only to another company passes here, and
    // GravarUsuario then compares its spelling and password.
    if (novo && LerUsuario(conexao, u.login, u.idempresa))
        throw Recusa(QStringLiteral("Já existe o usuário %1 nesta empresa.").arg(u.login));
}

// Compares what a user may do and leaves out name, e-mail and phones, so that someone who does not
// manage users can still edit their own contact data. ativo counts as a right. Two unset export
// marks are equal, but unset and false are not. A right added to Usuario must be added here too,
// or ValidarUsuario would let its change through.
bool mesmosDireitos(const Usuario& a, const Usuario& b)
{
    return a.ativo == b.ativo && a.acessoIntegral == b.acessoIntegral && a.todasOperacoes == b.todasOperacoes && a.todosMenus == b.todosMenus
        && a.criarUsuario == b.criarUsuario && a.incluir == b.incluir && a.alterar == b.alterar && a.excluir == b.excluir && a.imprimir == b.imprimir
        && a.exportaProducao == b.exportaProducao && a.exportaAbastecimento == b.exportaAbastecimento
        && a.exportaHoraMecanica == b.exportaHoraMecanica;
}

// The keys are the placeholders of the insert and the update in GravarUsuario, so a name changed
// here must change there as well. The password is not among them: the insert adds it and the
// update leaves it alone. The e-mail is stored in lower case, however it was typed.
QVariantMap valores(const Usuario& u)
{
    return {
        {QStringLiteral("login"), u.login},
        {QStringLiteral("idempresa"), u.idempresa},
        {QStringLiteral("nomeusuario"), u.nome},
        {QStringLiteral("email"), u.email.toLower()},
        {QStringLiteral("telefone"), u.telefone},
        {QStringLiteral("ramal"), u.ramal},
        {QStringLiteral("celular"), u.celular},
        {QStringLiteral("ativo"), sn(u.ativo)},
        {QStringLiteral("acessointegral"), sn(u.acessoIntegral)},
        {QStringLiteral("todasoperacoes"), sn(u.todasOperacoes)},
        {QStringLiteral("todosmenus"), sn(u.todosMenus)},
        {QStringLiteral("criarusuario"), sn(u.criarUsuario)},
        {QStringLiteral("opincluir"), sn(u.incluir)},
        {QStringLiteral("opalterar"), sn(u.alterar)},
        {QStringLiteral("opexcluir"), sn(u.excluir)},
        {QStringLiteral("opimprimir"), sn(u.imprimir)},
        {QStringLiteral("exportaproducao"), snOuNulo(u.exportaProducao)},
        {QStringLiteral("exportaabastecimento"), snOuNulo(u.exportaAbastecimento)},
        {QStringLiteral("exportahoramecanica"), snOuNulo(u.exportaHoraMecanica)},
    };
}

// An account statement's failure, as the warning the window shows after the save.
QString aviso(const char* proposito, const Erro& erro)
{
    // The purposes are plain char literals with accents, so they are decoded as UTF-8; Latin-1
    // would garble "não".
    return QStringLiteral("%1: %2").arg(QString::fromUtf8(proposito), erro.mensagem());
}

// With ConexaoMascarada set, the calls below stop after the tables: no server account is created,
// changed or removed.
bool temContas(const SessaoAtual& sessao)
{
    return !sessao.ConexaoMascarada;
}

// The digest is computed over the password's Windows-1252 bytes: a
// character outside it would turn into "?" and match any other.
void exigirSenhaValida(const QString& senha)
{
    if (senha.isEmpty())
        throw Recusa(QStringLiteral("É preciso informar uma senha para esse usuário!"));
    if (!cabeEmWindows1252(senha))
        throw Recusa(QStringLiteral("A senha tem caracteres que não podem ser guardados. Use letras, números e sinais do alfabeto latino."));
}

// The rows of the login in every company.
QList<Usuario> linhasDoLogin(Conexao& conexao, const QString& login)
{
    // The comparison is the table's, which does not tell case apart: asking for "ana" also brings
    // a row spelled "Ana". GravarUsuario needs that to notice a second spelling.
    QSqlQuery q = conexao.executar(QStringLiteral("select * from tbusuario where login = :login"), {{QStringLiteral("login"), login}});
    QList<Usuario> linhas;
    while (q.next())
        linhas << lido(q);
    return linhas;
}

// One login is one person with one password and one server account in
// every company: a login another company has is accepted only with the
// password it has there.
void exigirMesmaSenhaNasOutrasEmpresas(Conexao& conexao, const QString& login, int idempresa, const QString& senha)
{
    QSqlQuery q = conexao.executar(QStringLiteral("select senha from tbusuario where login = :login and idempresa <> :idempresa"),
                                   {{QStringLiteral("login"), login}, {QStringLiteral("idempresa"), idempresa}});
    const QByteArray digest = digestSenha(conexao, senha);
    // With no row in another company the loop does nothing and any valid password is accepted;
    // otherwise a single row that differs is enough to refuse.
    while (q.next()) {
        const QVariant guardada = q.value(0);
        // The stored digest may arrive as bytes or as text; both become a byte array, since the
        // comparison below is byte by byte.
        const QByteArray texto = guardada.typeId() == QMetaType::QByteArray ? guardada.toByteArray() : guardada.toString().toLatin1();
        if (texto != digest)
            throw Recusa(QStringLiteral("O login %1 já existe em outra empresa, com outra senha. Um login é um só usuário em todas as "
                                        "empresas: informe a senha que ele tem nas outras.")
                             .arg(login));
    }
}

// The rights of the login's server account: what its rows of every
// company allow together (one account serves them all).
Usuario direitosDaConta(Conexao& conexao, const QString& login)
{
    Usuario conta;
    for (const Usuario& u : linhasDoLogin(conexao, login)) {
        // The widest right wins: a login that may only insert in company 1 and only delete in
        // company 2 gets an account that may do both. Direitos still keeps the two apart, as it
        // reads the row of the session's company. Only these four fields of the result are filled
        // in; the others say nothing about the user.
        conta.criarUsuario = conta.criarUsuario || u.criarUsuario;
        conta.incluir = conta.incluir || u.incluir;
        conta.alterar = conta.alterar || u.alterar;
        conta.excluir = conta.excluir || u.excluir;
    }
    return conta;
}

// Called once the rows are confirmed, so the rights are worked out from the new state. An Erro
// becomes a warning instead of going on to the caller, because the save has already happened. An
// empty list means the rights were adjusted.
QStringList ajustarDireitosDaConta(Conexao& conexao, AdministradorDeContas& contas, const QString& login)
{
    QStringList avisos;
    try {
        const Usuario d = direitosDaConta(conexao, login);
        ConcederDireitosBanco(contas, conexao.parametros().banco, login, d.criarUsuario, d.incluir, d.alterar, d.excluir);
    } catch (const Erro& erro) {
        avisos << aviso("Os direitos da conta do banco de dados não foram ajustados", erro);
    }
    return avisos;
}

} // namespace

// No row gives nullopt, which one caller takes as free to insert and others as a user who is gone.
// The login in the result has the stored spelling, which may differ in case from the one asked
// for.
std::optional<Usuario> LerUsuario(Conexao& conexao, const QString& login, int idempresa)
{
    QSqlQuery q = conexao.executar(QStringLiteral("select * from tbusuario where login = :login and idempresa = :idempresa"),
                                   {{QStringLiteral("login"), login}, {QStringLiteral("idempresa"), idempresa}});
    if (!q.next())
        return std::nullopt;
    return lido(q);
}

QList<Usuario> ListarUsuarios(Conexao& conexao)
{
    QSqlQuery q = conexao.executar(QStringLiteral("select * from tbusuario order by idempresa, login"));
    QList<Usuario> usuarios;
    while (q.next())
        usuarios << lido(q);
    return usuarios;
}

bool podeCriarUsuarios(Conexao& conexao, const SessaoAtual& sessao)
{
    return Direitos::ler(conexao, sessao).gereUsuarios();
}

// Throws at the first rule broken and writes nothing, so it can be called ahead of a save just to
// test the input; GravarUsuario runs it again anyway. Rights are checked before the fields.
void ValidarUsuario(Conexao& conexao, const SessaoAtual& sessao, const Usuario& usuario, bool novo)
{
    const Direitos direitos = Direitos::ler(conexao, sessao);
    // A row is one's own only with the session's login, in upper or lower case, and the session's
    // company. The same person's row in another company counts as someone else's, and so does a
    // new row.
    const bool proprio = !novo && usuario.login.compare(sessao.Login, Qt::CaseInsensitive) == 0 && usuario.idempresa == sessao.IdEmpresa;
    direitos.exigir(novo ? OperacaoRegistro::Incluir : OperacaoRegistro::Alterar);
    // Someone else's row is changed only by who manages users; one's own
    // row keeps its rights unless one does.
    if (!proprio)
        direitos.exigirGestaoDeUsuarios();
    // Without the managing right this is reached for one's own row alone, as the check above has
    // thrown for the others. The stored row is the measure; if it is gone there is nothing to
    // compare, and GravarUsuario refuses the update.
    if (!direitos.gereUsuarios()) {
        const std::optional<Usuario> atual = LerUsuario(conexao, usuario.login, usuario.idempresa);
        if (atual && !mesmosDireitos(*atual, usuario))
            throw SemDireito(QStringLiteral("Somente um usuário com permissão para criar usuários altera direitos."));
    }
    exigirLinhaValida(conexao, usuario, novo);
}

// The order matters: rules, then the look at the server's accounts, then the tables in one
// transaction, and the account last. Whatever throws before the transaction leaves no row written,
// while an Erro from creating the account or adjusting its rights ends up in the returned
// warnings. senha is used only for a new row; an existing user's password changes through
// AlterarSenhaUsuario.
QStringList GravarUsuario(Conexao& conexao, const SessaoAtual& sessao, const Usuario& usuario, bool novo, const QString& senha,
                          const PedirContaDoServidor& pedirConta)
{
    ValidarUsuario(conexao, sessao, usuario, novo);
    QList<Usuario> outrasEmpresas;
    if (novo) {
        exigirSenhaValida(senha);
        outrasEmpresas = linhasDoLogin(conexao, usuario.login);
        // Server account names tell case apart, the table does not: one
        // spelling per login, or one user would reach another's account.
        if (!outrasEmpresas.isEmpty() && outrasEmpresas.first().login != usuario.login)
            throw Recusa(QStringLiteral("O login %1 já existe em outra empresa, escrito %2. Use a mesma grafia.")
                             .arg(usuario.login, outrasEmpresas.first().login));
        exigirMesmaSenhaNasOutrasEmpresas(conexao, usuario.login, usuario.idempresa, senha);
    }

    AdministradorDeContas contas(conexao, pedirConta);
    QStringList avisos;
    // A new login takes no account of the server that is not a program
    // user's: checked before anything is written, with an account that may
    // see the server's accounts (refused when there is none, so that no
    // row ever names an account nobody checked).
    const bool criarConta = novo && outrasEmpresas.isEmpty() && temContas(sessao) && Dialeto::loginDeContaValido(usuario.login);
    // Skipped for a login that has a row in another company: adding "ana" to company 2 when
    // company 1 has her uses the account that login already goes by, and only its rights are
    // adjusted at the end.
    if (criarConta) {
        exigirContaAdministravel(contas, usuario.login);
        if (ContaExiste(contas.conexao(), usuario.login))
            throw Recusa(QStringLiteral("Já existe no servidor de banco de dados uma conta %1 que não é de um usuário do programa. "
                                        "Escolha outro login.")
                             .arg(usuario.login));
    }

    QVariantMap v = valores(usuario);
    // The account is named as the stored row is spelled.
    QString conta = usuario.login;
    {
        Transacao transacao(conexao);
        if (novo) {
            // These three values belong to the insert alone: an update keeps the password, the
            // creation time and the creator.
            v.insert(QStringLiteral("senha"), conexao.dialeto().digestDaSenha(senha));
            v.insert(QStringLiteral("datacriacao"), QDateTime::currentDateTime());
            // The column holds ten characters; "ADMINISTRADOR" has thirteen.
            v.insert(QStringLiteral("logincriacao"), sessao.Login.left(10));
            conexao.executar(QStringLiteral("insert into tbusuario (login, idempresa, senha, nomeusuario, email, telefone, ramal, celular, "
                                            "ativo, acessointegral, todasoperacoes, todosmenus, criarusuario, opincluir, opalterar, "
                                            "opexcluir, opimprimir, exportaproducao, exportaabastecimento, exportahoramecanica, "
                                            "datacriacao, logincriacao) values (:login, :idempresa, :senha, :nomeusuario, :email, "
                                            ":telefone, :ramal, :celular, :ativo, :acessointegral, :todasoperacoes, :todosmenus, "
                                            ":criarusuario, :opincluir, :opalterar, :opexcluir, :opimprimir, :exportaproducao, "
                                            ":exportaabastecimento, :exportahoramecanica, :datacriacao, :logincriacao)"),
                             v);
        } else {
            // Read again inside the transaction, because the row may have gone since
            // ValidarUsuario, and an update that matches no row would pass for a save.
            const std::optional<Usuario> atual = LerUsuario(conexao, usuario.login, usuario.idempresa);
            if (!atual)
                throw Recusa(QStringLiteral("O usuário %1 não existe mais nesta empresa.").arg(usuario.login));
            conta = atual->login;
            conexao.executar(QStringLiteral("update tbusuario set nomeusuario = :nomeusuario, email = :email, "
                                            "telefone = :telefone, ramal = :ramal, celular = :celular, ativo = :ativo, "
                                            "acessointegral = :acessointegral, todasoperacoes = :todasoperacoes, "
                                            "todosmenus = :todosmenus, criarusuario = :criarusuario, opincluir = :opincluir, "
                                            "opalterar = :opalterar, opexcluir = :opexcluir, opimprimir = :opimprimir, "
                                            "exportaproducao = :exportaproducao, exportaabastecimento = :exportaabastecimento, "
                                            "exportahoramecanica = :exportahoramecanica "
                                            "where login = :login and idempresa = :idempresa"),
                             v);
        }
        transacao.confirmar();
    }

    if (!temContas(sessao))
        return avisos;
    // Only an existing row gets here with such a login, since a new one is refused by
    // exigirLinhaValida. The row is saved all the same; just the account is left out.
    if (!Dialeto::loginDeContaValido(conta)) {
        avisos << QStringLiteral("O login %1 não serve para uma conta do banco de dados: os direitos da conta não foram ajustados.").arg(conta);
        return avisos;
    }
    if (criarConta) {
        try {
            CriarContaBanco(contas, usuario.login, senha);
        } catch (const Erro& erro) {
            // The user stays saved. The rights step is skipped because it needs the account that
            // was not created.
            avisos << aviso("A conta do banco de dados não foi criada", erro);
            return avisos;
        }
    }
    return avisos + ajustarDireitosDaConta(conexao, contas, conta);
}

// Changes the password of the login, not of one row: idempresa serves to find the user and does
// not limit the change. The tables come first and the account after, so if the account fails the
// new password already holds in the tables and the warning says what was left behind.
QStringList AlterarSenhaUsuario(Conexao& conexao, const SessaoAtual& sessao, const QString& login, int idempresa, const QString& senha,
                                const PedirContaDoServidor& pedirConta)
{
    exigirSenhaValida(senha);
    // One's own password is always one's own to change.
    if (login.compare(sessao.Login, Qt::CaseInsensitive) != 0) {
        // Another person's password takes two rights, managing users and changing records; lacking
        // either one refuses the call.
        const Direitos direitos = Direitos::ler(conexao, sessao);
        direitos.exigirGestaoDeUsuarios();
        direitos.exigir(OperacaoRegistro::Alterar);
    }
    const std::optional<Usuario> alvo = LerUsuario(conexao, login, idempresa);
    if (!alvo)
        throw Recusa(QStringLiteral("O usuário %1 não existe nesta empresa.").arg(login));
    // The account is named as the row is spelled, never as typed: the
    // server tells "Ana" from "ana", the table does not.
    const QString conta = alvo->login;
    {
        // Every company's row: one login, one password.
        Transacao transacao(conexao);
        // There is no idempresa in the condition: a login with rows in companies 1, 2 and 3 gets
        // the new digest in all three. exigirMesmaSenhaNasOutrasEmpresas counts on the rows
        // agreeing when the login is added to a fourth.
        conexao.executar(QStringLiteral("update tbusuario set senha = :senha where login = :login"),
                         {{QStringLiteral("senha"), conexao.dialeto().digestDaSenha(senha)}, {QStringLiteral("login"), login}});
        transacao.confirmar();
    }
    QStringList avisos;
    if (!temContas(sessao) || !Dialeto::loginDeContaValido(conta))
        return avisos;
    AdministradorDeContas contas(conexao, pedirConta);
    try {
        // Creating gives an account lost earlier its password back as well.
        CriarContaBanco(contas, conta, senha);
    } catch (const Erro& erro) {
        avisos << aviso("A senha da conta do banco de dados não foi alterada", erro);
        return avisos;
    }
    // An account created just now also needs its rights, so they are set again from the rows.
    return avisos + ajustarDireitosDaConta(conexao, contas, conta);
}

// Removes the user from one company, and the unit pairs and the server account only along with the
// login's last row. The account comes last because its fate depends on which rows are left after
// the delete.
QStringList ExcluirUsuario(Conexao& conexao, const SessaoAtual& sessao, const QString& login, int idempresa, const PedirContaDoServidor& pedirConta)
{
    const Direitos direitos = Direitos::ler(conexao, sessao);
    direitos.exigirGestaoDeUsuarios();
    direitos.exigir(OperacaoRegistro::Excluir);
    const std::optional<Usuario> alvo = LerUsuario(conexao, login, idempresa);
    if (!alvo)
        throw Recusa(QStringLiteral("O usuário %1 não existe nesta empresa.").arg(login));
    // As stored: the table matches "ana " and "Ana" to "ana".
    const QString conta = alvo->login;
    // The company plays no part here: the signed-in user cannot delete their own login's row in
    // another company either.
    if (conta.compare(sessao.Login, Qt::CaseInsensitive) == 0)
        throw Recusa(QStringLiteral("O usuário conectado não pode excluir a si mesmo."));
    const QVariantMap chave = {{QStringLiteral("login"), conta}, {QStringLiteral("idempresa"), idempresa}};
    bool restamOutrasLinhas = false;
    {
        Transacao transacao(conexao);
        QSqlQuery q = conexao.executar(QStringLiteral("delete from tbusuario where login = :login and idempresa = :idempresa"), chave);
        // The row was there for LerUsuario but may have been deleted since. Throwing here leaves
        // the block before confirmar and before the menu rows are touched.
        if (q.numRowsAffected() == 0)
            throw Recusa(QStringLiteral("O usuário %1 não existe nesta empresa.").arg(login));
        conexao.executar(QStringLiteral("delete from tbmenu where login = :login and idempresa = :idempresa"), chave);
        // Counted after the delete and in the same transaction, so the row just removed is not
        // included. A login in companies 1 and 2 that loses 2 counts 1: its unit pairs and its
        // account stay, and the account's rights shrink to what company 1 allows. When the last
        // row goes the count is 0, and pairs and account go too.
        QSqlQuery outras =
            conexao.executar(QStringLiteral("select count(*) from tbusuario where login = :login"), {{QStringLiteral("login"), conta}});
        restamOutrasLinhas = outras.next() && outras.value(0).toInt() > 0;
        if (!restamOutrasLinhas)
            conexao.executar(QStringLiteral("delete from tbusuarioempresa where login = :login"), {{QStringLiteral("login"), conta}});
        transacao.confirmar();
    }
    QStringList avisos;
    if (!temContas(sessao) || !Dialeto::loginDeContaValido(conta))
        return avisos;
    AdministradorDeContas contas(conexao, pedirConta);
    // The account belongs to the login, which another company's row may still use.
    if (restamOutrasLinhas)
        return ajustarDireitosDaConta(conexao, contas, conta);
    try {
        RemoverContaBanco(contas, conta);
    } catch (const Erro& erro) {
        // The user is already gone from the tables, so an account left behind on the server is
        // reported and not thrown.
        avisos << aviso("A conta do banco de dados não foi removida", erro);
    }
    return avisos;
}

namespace {

// The logins whose account holds more than its user's rights allow: rights
// on the whole database or server, or a grant option (as earlier versions
// gave every account), for a user who does not manage users.
QStringList contasComDireitosAmplos(Conexao& conexao)
{
    // The query depends on the type of database; where it is empty there is nothing to look for
    // and no login is returned.
    const QString consulta = DialetoDeContas::de(conexao.parametros().tipo).consultaContasComDireitosAmplos();
    if (consulta.isEmpty())
        return {};
    QStringList contas;
    conexao.percorrer(consulta, {}, [&](QSqlQuery& q) { contas << q.value(0).toString(); });
    QStringList logins;
    // Over all companies of a login the highest letter decides: "S" sorts after "N", so one row
    // that manages users gives "S" and leaves the login out. The null test is needed because
    // comparing null with 'S' is never true, and a login with nothing but null flags would be
    // missed.
    conexao.percorrer(QStringLiteral("select login from tbusuario group by login having max(criarusuario) <> 'S' or max(criarusuario) is null"), {},
                      [&](QSqlQuery& q) {
                          const QString login = q.value(0).toString();
                          // Account names tell case apart: "Ana" holding wide rights says
                          // nothing of the account of "ana".
                          if (contas.contains(login))
                              logins << login;
                      });
    return logins;
}

} // namespace

// Brings the accounts back in line with the rows and returns at most one message, which names the
// logins a person must save again. An empty list means there is nothing to tell.
QStringList AjustarContasNoInicio(Conexao& conexao, const SessaoAtual& sessao, const QStringList& tabelasCriadas)
{
    if (!temContas(sessao))
        return {};
    QStringList logins;
    // New tables concern every login, as each account needs rights on them. With none created,
    // just the accounts that hold more than their rows allow are taken up.
    if (tabelasCriadas.isEmpty())
        logins = contasComDireitosAmplos(conexao);
    else
        conexao.percorrer(QStringLiteral("select distinct login from tbusuario order by login"), {},
                          [&](QSqlQuery& q) { logins << q.value(0).toString(); });
    if (logins.isEmpty())
        return {};
    // Worded to follow the list of logins, so that both messages below can use it. With new tables
    // a and b it ends in "(a, b)".
    const QString motivo = tabelasCriadas.isEmpty()
        ? QStringLiteral("ainda têm os direitos amplos que uma versão anterior dava (sobre todo o banco de dados, inclusive "
                         "tbusuario, e o de conceder direitos)")
        : QStringLiteral("não receberam direitos sobre as tabelas novas (%1)").arg(tabelasCriadas.join(QStringLiteral(", ")));
    AdministradorDeContas contas(conexao, {});
    // Asking for the administrative connection before the loop gives one message for all the
    // logins when there is none, instead of a failure for each. The empty callback above means
    // that nobody is prompted for an account here.
    try {
        contas.conexao();
    } catch (const SemContaAdministrativa& semConta) {
        return {QStringLiteral("As contas do banco de dados de %1 %2: %3 Grave cada um desses usuários de novo na janela \"Usuários\", "
                               "informando uma conta de administrador do servidor.")
                    .arg(logins.join(QStringLiteral(", ")), motivo, semConta.mensagem())};
    }
    QStringList recusadas;
    for (const QString& login : std::as_const(logins)) {
        // Such a login cannot name an account, so there is none to adjust and it is passed over
        // without a message.
        if (!Dialeto::loginDeContaValido(login))
            continue;
        // Only a Recusa skips the login and goes on with the next; any other exception leaves the
        // function.
        try {
            exigirContaAdministravel(contas, login);
        } catch (const Recusa&) {
            continue; // an account of the server, not the user's own
        }
        // What counts is whether a warning came back; its text is dropped and the login joins the
        // one message after the loop. A refusal for one login does not keep the rest from being
        // adjusted.
        if (!ajustarDireitosDaConta(conexao, contas, login).isEmpty())
            recusadas << login;
    }
    if (recusadas.isEmpty())
        return {};
    return {QStringLiteral("As contas do banco de dados de %1 %2, e o servidor recusou o ajuste. Grave cada um desses usuários de novo "
                           "na janela \"Usuários\" com uma conta que possa conceder direitos.")
                .arg(recusadas.join(QStringLiteral(", ")), motivo)};
}

namespace {

// Pairs and menus are part of a user's rights.
void exigirQuemMudaAcessos(Conexao& conexao, const SessaoAtual& sessao)
{
    // Unlike ValidarUsuario this makes no exception for one's own row: without the managing right,
    // users cannot change even their own menus or units.
    const Direitos direitos = Direitos::ler(conexao, sessao);
    direitos.exigirGestaoDeUsuarios();
    direitos.exigir(OperacaoRegistro::Alterar);
}

} // namespace

// Granting the same pair again is no error: the count finds the row and nothing is inserted.
void LiberarUnidade(Conexao& conexao, const SessaoAtual& sessao, const QString& login, int idempresa, int idunidade)
{
    exigirQuemMudaAcessos(conexao, sessao);
    const QVariantMap par = {{QStringLiteral("login"), login}, {QStringLiteral("idempresa"), idempresa}, {QStringLiteral("idunidade"), idunidade}};
    Transacao transacao(conexao);
    QSqlQuery existe = conexao.executar(QStringLiteral("select count(*) from tbusuarioempresa where login = :login and idempresa = :idempresa "
                                                       "and idunidade = :idunidade"),
                                        par);
    if (existe.next() && existe.value(0).toInt() == 0)
        conexao.executar(QStringLiteral("insert into tbusuarioempresa (idunidade, idempresa, login) values (:idunidade, :idempresa, :login)"), par);
    transacao.confirmar();
}

// Taking away a pair that is not there deletes nothing and is no error either.
void RetirarUnidade(Conexao& conexao, const SessaoAtual& sessao, const QString& login, int idempresa, int idunidade)
{
    exigirQuemMudaAcessos(conexao, sessao);
    Transacao transacao(conexao);
    conexao.executar(QStringLiteral("delete from tbusuarioempresa where login = :login and idempresa = :idempresa and idunidade = :idunidade"),
                     {{QStringLiteral("login"), login}, {QStringLiteral("idempresa"), idempresa}, {QStringLiteral("idunidade"), idunidade}});
    transacao.confirmar();
}

// Sets a wanted state where AlternarMenu flips the present one, so repeating the call writes
// nothing more. The rights are checked here as well, because a call with nothing to change never
// reaches AlternarMenu and would otherwise pass without them. The names are compared with case, so
// nomeMenu must be spelled as stored.
void DefinirMenu(Conexao& conexao, const SessaoAtual& sessao, const QString& login, int idempresa, const QString& nomeMenu, const QString& descricao,
                 bool permitido)
{
    exigirQuemMudaAcessos(conexao, sessao);
    if (MenusDoUsuario(conexao, login, idempresa).contains(nomeMenu) != permitido)
        AlternarMenu(conexao, sessao, login, idempresa, nomeMenu, descricao);
}

QStringList MenusDoUsuario(Conexao& conexao, const QString& login, int idempresa)
{
    QSqlQuery q = conexao.executar(QStringLiteral("select nomemenu from tbmenu where login = :login and idempresa = :idempresa order by nomemenu"),
                                   {{QStringLiteral("login"), login}, {QStringLiteral("idempresa"), idempresa}});
    QStringList nomes;
    while (q.next())
        nomes << q.value(0).toString();
    return nomes;
}

// Deletes first and lets the number of rows tell the direction: 1 means the menu was allowed and
// is now withdrawn, 0 means it was not and a row is inserted. Returns true when the menu ends up
// allowed. Two calls in a row bring back the first state, so a caller that wants a given state
// should use DefinirMenu.
bool AlternarMenu(Conexao& conexao, const SessaoAtual& sessao, const QString& login, int idempresa, const QString& nomeMenu, const QString& descricao)
{
    exigirQuemMudaAcessos(conexao, sessao);
    const std::optional<Usuario> usuario = LerUsuario(conexao, login, idempresa);
    if (!usuario)
        throw Recusa(QStringLiteral("Grave o usuário antes de liberar os menus."));
    // LerPermissoesMenu does not read tbmenu for a user with every menu, so a row added or removed
    // here would change nothing.
    if (usuario->todosMenus)
        throw Recusa(MensagemTodosOsMenus);
    const QVariantMap chave = {{QStringLiteral("login"), login}, {QStringLiteral("idempresa"), idempresa}, {QStringLiteral("nomemenu"), nomeMenu}};
    Transacao transacao(conexao);
    QSqlQuery removida =
        conexao.executar(QStringLiteral("delete from tbmenu where login = :login and idempresa = :idempresa and nomemenu = :nomemenu"), chave);
    const bool concedido = removida.numRowsAffected() == 0;
    if (concedido) {
        QVariantMap linha = chave;
        linha.insert(QStringLiteral("descricao"), descricao);
        // The four operation flags are copied from the user's row as it stands now; they are not
        // chosen menu by menu.
        linha.insert(QStringLiteral("opincluir"), sn(usuario->incluir));
        linha.insert(QStringLiteral("opalterar"), sn(usuario->alterar));
        linha.insert(QStringLiteral("opexcluir"), sn(usuario->excluir));
        linha.insert(QStringLiteral("opimprimir"), sn(usuario->imprimir));
        linha.insert(QStringLiteral("Usuarioliberacao"), sessao.Login);
        linha.insert(QStringLiteral("Datalib"), QDateTime::currentDateTime());
        conexao.executar(QStringLiteral("insert into tbmenu (login, nomemenu, descricao, Itemacesso, opincluir, opalterar, opexcluir, "
                                        "opimprimir, Usuarioliberacao, Datalib, idempresa) values (:login, :nomemenu, :descricao, 'S', "
                                        ":opincluir, :opalterar, :opexcluir, :opimprimir, :Usuarioliberacao, :Datalib, :idempresa)"),
                         linha);
    }
    transacao.confirmar();
    return concedido;
}

} // namespace quarvo
