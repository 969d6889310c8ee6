// Users and their database accounts, reading the server's own state.
#include "tests/core/query_rows.h"
#include "tests/core/test_database.h"

#include "core/base/errors.h"
#include "core/session.h"
#include "core/startup/sign_in.h"
#include "core/startup/unit_selection.h"
#include "core/users/account_statements.h"
#include "core/users/menu_permissions.h"
#include "core/users/user_management.h"

#include <QCryptographicHash>

#include <functional>

using namespace quarvo;

namespace {

class Usuarios : public ComBancoConfigurado {
protected:
    void SetUp() override
    {
        ComBancoConfigurado::SetUp();
        sessao.Login = QStringLiteral("ADMINISTRADOR");
        sessao.IdEmpresa = 1;
        sessao.IdUnidade = 1;
        login = QStringLiteral("u_") + banco.nome().right(8);
    }
    void TearDown() override
    {
        for (const QString& conta : {login, login.toUpper()})
            for (const char* host : {"%", "localhost"})
                conexao.executarDireto(QStringLiteral("drop user if exists '%1'@'%2'").arg(conta, QString::fromLatin1(host)));
    }

    Usuario novo() const
    {
        Usuario u;
        u.login = login;
        u.idempresa = 1;
        u.nome = QStringLiteral("Maria da Silva");
        u.incluir = true;
        u.exportaProducao = true;
        u.exportaAbastecimento = false;
        u.exportaHoraMecanica = false;
        return u;
    }

    QString direitos(const char* host = "%")
    {
        return linhasDaConsulta(conexao, QStringLiteral("show grants for '%1'@'%2'").arg(login, QString::fromLatin1(host))).join(QLatin1Char('\n'));
    }
    int contas() { return linhasDaConsulta(conexao, QStringLiteral("select host from mysql.user where user = '%1'").arg(login)).size(); }

    // Into the server alone: an account with no right on the database signs in all the same.
    bool entraNoServidor(const QString& senha, const QString& usuario = {})
    {
        ParametrosConexao p = servidorDeTeste();
        p.usuario = usuario.isEmpty() ? login : usuario;
        p.senha = senha;
        Conexao c(QStringLiteral("no_servidor_") + login);
        try {
            c.abrir(p);
            return true;
        } catch (const ErroBanco&) {
            return false;
        }
    }

    bool entra(const QString& senha)
    {
        ParametrosConexao p = banco.parametros();
        p.usuario = login;
        p.senha = senha;
        Conexao c(QStringLiteral("como_") + login);
        try {
            c.abrir(p);
            return true;
        } catch (const ErroBanco&) {
            return false;
        }
    }

    QString login;
};

TEST_F(Usuarios, NovoUsuarioTemAsDuasContasComOsDireitosDasMarcasEASenhaDigitada)
{
    const QString senha = QStringLiteral("a'b\"c\\d é");
    EXPECT_TRUE(GravarUsuario(conexao, sessao, novo(), true, senha).isEmpty());
    EXPECT_EQ(contas(), 2);
    const QString d = direitos();
    EXPECT_EQ(direitos("localhost").count(QStringLiteral("GRANT")), d.count(QStringLiteral("GRANT"))) << "both hosts alike";
    EXPECT_FALSE(d.contains(QStringLiteral("ON `%1`.*").arg(banco.nome())) && d.contains(QStringLiteral("SELECT ON `%1`.*").arg(banco.nome())))
        << "no database-wide reading: " << d.toStdString();
    EXPECT_TRUE(entra(senha)) << "the account takes the password the user typed";
    const QString digest = linhasDaConsulta(conexao, QStringLiteral("select senha from tbusuario where login = '%1'").arg(login)).value(0);
    EXPECT_FALSE(entra(digest)) << "and not the stored digest";
    EXPECT_EQ(digestSenha(conexao, senha), digest.toLatin1()) << "the sign-in verifies the accented password";
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select logincriacao from tbusuario where login = '%1'").arg(login)),
              QStringList{QStringLiteral("ADMINISTRA")})
        << "cut to its ten characters";
}

// The account of a user who does not manage users, tried through the
// MariaDB client library with its own password, as a curious clerk would:
// the data tables as the flags say, the users' tables only to read, never
// the password digests, and no right to give rights.
TEST_F(Usuarios, ContaDeQuemNaoGereUsuariosSoTemOsDireitosDasMarcas)
{
    const QString senha = QStringLiteral("curioso");
    Usuario u = novo();
    u.incluir = false;
    u.alterar = true;
    u.excluir = false;
    EXPECT_TRUE(GravarUsuario(conexao, sessao, u, true, senha).isEmpty());
    ParametrosConexao p = banco.parametros();
    p.usuario = login;
    p.senha = senha;
    Conexao conta(QStringLiteral("conta_curiosa"));
    conta.abrir(p);
    const auto pode = [&](const QString& sql) {
        try {
            conta.executarDireto(sql);
            return true;
        } catch (const ErroBanco&) {
            return false;
        }
    };
    const struct {
        const char* sql;
        bool permitido;
    } casos[] = {
        {"select count(*) from tbcoleta", true},
        {"update tbcoleta set aprovado = 'N' where idcoleta = 0", true},
        {"insert into tbcoleta (aprovado) values ('N')", false},
        {"delete from tbcoleta where idcoleta = 0", false},
        {"select login, nomeusuario, criarusuario from tbusuario", true},
        {"select senha from tbusuario", false},
        {"select * from tbusuario", false},
        {"update tbusuario set criarusuario = 'S' where login = 'x'", false},
        {"insert into tbusuarioempresa (idunidade, idempresa, login) values (2, 1, 'x')", false},
        {"delete from tbusuarioempresa where login = 'x'", false},
        {"insert into tbmenu (login, nomemenu, Itemacesso, opincluir, opalterar, opexcluir, opimprimir, Usuarioliberacao, Datalib, idempresa) "
         "values ('x', 'acConfUsuario', 'S', 'S', 'S', 'S', 'S', 'x', now(), 1)",
         false},
        {"select count(*) from tbmenu", true},
        {"grant select on tbcoleta to 'root'@'localhost'", false},
        {"create user 'tomada'@'%'", false},
        {"select count(*) from tbcoletaalteracao", true},
        {"update tbcoletaalteracao set login = 'ADMINISTRADOR'", false},
        {"delete from tbcoletaarquivo", false},
        {"insert into tbversao (idversao, datahora) values (999, now())", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(pode(QString::fromUtf8(c.sql)), c.permitido) << c.sql;
}

TEST_F(Usuarios, DireitosSeguemAsMarcasNosDoisSentidos)
{
    GravarUsuario(conexao, sessao, novo(), true, QStringLiteral("x"));
    Usuario u = novo();
    u.incluir = false;
    u.alterar = true;
    u.excluir = true;
    EXPECT_TRUE(GravarUsuario(conexao, sessao, u, false).isEmpty());
    QString d = direitos();
    EXPECT_TRUE(d.contains(QStringLiteral("GRANT SELECT, UPDATE, DELETE ON `%1`.`tbcoleta`").arg(banco.nome()))) << d.toStdString();
    u.criarUsuario = true;
    GravarUsuario(conexao, sessao, u, false);
    EXPECT_TRUE(direitos().contains(
        QStringLiteral("GRANT ALL PRIVILEGES ON `%1`.*").arg(QString(banco.nome()).replace(QLatin1String("_"), QLatin1String("\\_")))))
        << "this database alone, \"_\" matching no other character: " << direitos().toStdString();
    EXPECT_FALSE(direitos().contains(QStringLiteral("ON *.*")) && direitos().contains(QStringLiteral("ALL PRIVILEGES ON *.*")))
        << "never the whole server";
    u.criarUsuario = u.alterar = u.excluir = false;
    GravarUsuario(conexao, sessao, u, false);
    d = direitos();
    EXPECT_FALSE(d.contains(QStringLiteral("ALL PRIVILEGES"))) << d.toStdString();
    EXPECT_FALSE(d.contains(QStringLiteral("GRANT OPTION"))) << d.toStdString();
    EXPECT_TRUE(d.contains(QStringLiteral("GRANT SELECT ON `%1`.`tbcoleta`").arg(banco.nome()))) << d.toStdString();
}

TEST_F(Usuarios, LinhaRecusadaNaoDeixaContaNemLinha)
{
    const struct {
        const char* caso;
        QString login;
        bool semExportacao;
        QString inicioDaMensagem;
    } casos[] = {
        {"aspas", QStringLiteral("o'brien"), false, QStringLiteral("Login inválido")},
        {"espaco", QStringLiteral("com espaco"), false, QStringLiteral("Login inválido")},
        {"barra", QStringLiteral("a\\b"), false, QStringLiteral("Login inválido")},
        {"longo", QStringLiteral("login_de_mais_de_vinte"), false, QStringLiteral("O campo Login aceita até 20")},
        {"sem exportacao", login, true, QStringLiteral("Marque ou desmarque cada mapeamento")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        Usuario u = novo();
        u.login = caso.login;
        if (caso.semExportacao)
            u.exportaHoraMecanica.reset();
        try {
            GravarUsuario(conexao, sessao, u, true, QStringLiteral("x"));
            ADD_FAILURE() << "saved";
        } catch (const Recusa& r) {
            EXPECT_TRUE(r.mensagem().startsWith(caso.inicioDaMensagem)) << r.mensagem().toStdString();
        }
    }
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select login from tbusuario")), QStringList{QStringLiteral("ADMINISTRADOR")});
    EXPECT_EQ(contas(), 0);
    EXPECT_TRUE(linhasDaConsulta(conexao, QStringLiteral("select user from mysql.user where user like 'o%brien' or user like 'com%'")).isEmpty());
}

TEST_F(Usuarios, ConexaoMascaradaNaoCriaConta)
{
    sessao.ConexaoMascarada = true;
    EXPECT_TRUE(GravarUsuario(conexao, sessao, novo(), true, QStringLiteral("x")).isEmpty());
    EXPECT_TRUE(LerUsuario(conexao, login, 1).has_value());
    EXPECT_EQ(contas(), 0);
    EXPECT_TRUE(ExcluirUsuario(conexao, sessao, login, 1).isEmpty());
    EXPECT_FALSE(LerUsuario(conexao, login, 1).has_value());
}

TEST_F(Usuarios, TrocaDeSenhaNasDuasContas)
{
    GravarUsuario(conexao, sessao, novo(), true, QStringLiteral("velha"));
    EXPECT_TRUE(AlterarSenhaUsuario(conexao, sessao, login, 1, QStringLiteral("nova'\"\\")).isEmpty());
    EXPECT_FALSE(entra(QStringLiteral("velha")));
    EXPECT_TRUE(entra(QStringLiteral("nova'\"\\")));
    const QStringList hashes = linhasDaConsulta(conexao, QStringLiteral("select authentication_string from mysql.user where user = '%1'").arg(login));
    ASSERT_EQ(hashes.size(), 2);
    EXPECT_EQ(hashes[0], hashes[1]) << "both hosts take the new password";
    EXPECT_EQ(digestSenha(conexao, QStringLiteral("nova'\"\\")),
              linhasDaConsulta(conexao, QStringLiteral("select senha from tbusuario where login = '%1'").arg(login)).value(0).toLatin1());
}

TEST_F(Usuarios, ExcluirRemoveContasMenusEUnidades)
{
    GravarUsuario(conexao, sessao, novo(), true, QStringLiteral("x"));
    LiberarUnidade(conexao, sessao, login, 1, 1);
    LiberarUnidade(conexao, sessao, login, 1, 1);
    AlternarMenu(conexao, sessao, login, 1, QStringLiteral("acEquipColetar"), QStringLiteral("Coletar"));
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select count(*) from tbusuarioempresa where login = '%1'").arg(login)),
              QStringList{QStringLiteral("1")});
    EXPECT_TRUE(ExcluirUsuario(conexao, sessao, login, 1).isEmpty());
    EXPECT_EQ(contas(), 0);
    for (const char* tabela : {"tbusuario", "tbmenu", "tbusuarioempresa"})
        EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select count(*) from %1 where login = '%2'").arg(QString::fromLatin1(tabela), login)),
                  QStringList{QStringLiteral("0")})
            << tabela;
    EXPECT_THROW(ExcluirUsuario(conexao, sessao, QStringLiteral("ADMINISTRADOR"), 1), Recusa) << "not oneself";
    EXPECT_THROW(ExcluirUsuario(conexao, sessao, login, 1), Recusa) << "a delete that touches nothing is no success";
}

TEST_F(Usuarios, MenuAlternadoEPermissoesDoMenu)
{
    Usuario u = novo();
    EXPECT_THROW(AlternarMenu(conexao, sessao, login, 1, QStringLiteral("acEquipColetar"), QStringLiteral("Coletar")), Recusa) << "not saved yet";
    GravarUsuario(conexao, sessao, u, true, QStringLiteral("x"));
    EXPECT_TRUE(AlternarMenu(conexao, sessao, login, 1, QStringLiteral("acCadVeiculos"), QStringLiteral("Veículos")));
    SessaoAtual dele = sessao;
    dele.Login = login;
    PermissoesMenu p = LerPermissoesMenu(conexao, dele);
    EXPECT_FALSE(p.todas);
    EXPECT_EQ(p.acoes, QSet<QString>{QStringLiteral("acCadVeiculos")});
    EXPECT_FALSE(AlternarMenu(conexao, sessao, login, 1, QStringLiteral("acCadVeiculos"), QStringLiteral("Veículos")));
    EXPECT_TRUE(MenusDoUsuario(conexao, login, 1).isEmpty()) << "toggled twice leaves no row";
    u.todosMenus = true;
    GravarUsuario(conexao, sessao, u, false);
    try {
        AlternarMenu(conexao, sessao, login, 1, QStringLiteral("acCadVeiculos"), QStringLiteral("Veículos"));
        ADD_FAILURE();
    } catch (const Recusa& r) {
        EXPECT_EQ(r.mensagem(), MensagemTodosOsMenus);
    }
    EXPECT_TRUE(LerPermissoesMenu(conexao, dele).todas);
}

// Who does not manage users changes his own row and password, and nothing
// else of anyone: not his rights, not another user, no pair, no menu.
TEST_F(Usuarios, QuemNaoCriaUsuariosNaoSeDaDireitos)
{
    Usuario u = novo();
    u.alterar = true;
    GravarUsuario(conexao, sessao, u, true, QStringLiteral("x"));
    SessaoAtual dele = sessao;
    dele.Login = login;
    EXPECT_FALSE(podeCriarUsuarios(conexao, dele));
    u.nome = QStringLiteral("Maria S.");
    EXPECT_NO_THROW(GravarUsuario(conexao, dele, u, false)) << "own data may change";
    EXPECT_NO_THROW(AlterarSenhaUsuario(conexao, dele, login, 1, QStringLiteral("minha"))) << "own password may change";
    u.criarUsuario = true;
    Usuario outro = novo();
    outro.login = QStringLiteral("outro");
    Usuario administrador = *LerUsuario(conexao, QStringLiteral("ADMINISTRADOR"), 1);
    administrador.nome = QStringLiteral("Tomado");
    const struct {
        const char* caso;
        std::function<void()> tentar;
    } recusados[] = {
        {"own rights", [&] { GravarUsuario(conexao, dele, u, false); }},
        {"a new user", [&] { GravarUsuario(conexao, dele, outro, true, QStringLiteral("x")); }},
        {"another user's row", [&] { GravarUsuario(conexao, dele, administrador, false); }},
        {"another user's password", [&] { AlterarSenhaUsuario(conexao, dele, QStringLiteral("ADMINISTRADOR"), 1, QStringLiteral("tomada")); }},
        {"a unit pair", [&] { LiberarUnidade(conexao, dele, login, 1, 1); }},
        {"a menu", [&] { AlternarMenu(conexao, dele, login, 1, QStringLiteral("acConfUsuario"), QStringLiteral("Usuários")); }},
        {"a user deleted", [&] { ExcluirUsuario(conexao, dele, QStringLiteral("ADMINISTRADOR"), 1); }},
    };
    for (const auto& r : recusados) {
        SCOPED_TRACE(r.caso);
        EXPECT_THROW(r.tentar(), SemDireito);
    }
    EXPECT_FALSE(LerUsuario(conexao, login, 1)->criarUsuario);
    EXPECT_EQ(LerUsuario(conexao, QStringLiteral("ADMINISTRADOR"), 1)->nome, QStringLiteral("Administrador"));
    EXPECT_TRUE(MenusDoUsuario(conexao, login, 1).isEmpty());
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select senha = sha1('BORLAVEX') from tbusuario where login = 'ADMINISTRADOR'")),
              QStringList{QStringLiteral("1")})
        << "the administrator's password stays";
}

// A user without the right to change records changes not even his own row.
TEST_F(Usuarios, SemDireitoDeAlterarNemOProprioRegistro)
{
    GravarUsuario(conexao, sessao, novo(), true, QStringLiteral("x"));
    SessaoAtual dele = sessao;
    dele.Login = login;
    Usuario u = novo();
    u.nome = QStringLiteral("Outro Nome");
    try {
        GravarUsuario(conexao, dele, u, false);
        ADD_FAILURE() << "changed without the right";
    } catch (const SemDireito& recusa) {
        EXPECT_EQ(recusa.mensagem(),
                  QStringLiteral("O usuário %1 não tem permissão para alterar registros (direito \"Alterar\" das Operações).").arg(login));
    }
}

TEST_F(Usuarios, HashDaContaIgualAoDoServidor)
{
    for (const char* senha : {"senha", "a'b\\c", "ção"}) {
        QSqlQuery q = conexao.executar(QStringLiteral("select password(:s)"), {{QStringLiteral("s"), QString::fromUtf8(senha)}});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(DialetoDeContas::de(conexao.parametros().tipo).senhaDaConta(QString::fromUtf8(senha)), q.value(0).toString()) << senha;
    }
}

// A server account that is not a program user's is never taken over by
// creating a user of its name; nor the server's own accounts, nor the
// program's connection account.
TEST_F(Usuarios, ContaDoServidorQueNaoEDeUsuarioNaoETomada)
{
    conexao.executarDireto(QStringLiteral("create user '%1'@'%' identified by 'antiga'").arg(login));
    try {
        GravarUsuario(conexao, sessao, novo(), true, QStringLiteral("nova"));
        ADD_FAILURE() << "an account of the server taken over";
    } catch (const Recusa& recusa) {
        EXPECT_TRUE(recusa.mensagem().startsWith(QStringLiteral("Já existe no servidor de banco de dados uma conta %1").arg(login)))
            << recusa.mensagem().toStdString();
    }
    EXPECT_FALSE(LerUsuario(conexao, login, 1).has_value()) << "nothing written";
    EXPECT_TRUE(entraNoServidor(QStringLiteral("antiga")));
    EXPECT_FALSE(entraNoServidor(QStringLiteral("nova")));

    for (const QString& protegida : {QStringLiteral("root"), QStringLiteral("mariadb.sys"), servidorDeTeste().usuario}) {
        Usuario u = novo();
        u.login = protegida;
        EXPECT_THROW(GravarUsuario(conexao, sessao, u, true, QStringLiteral("tomada")), Recusa) << protegida.toStdString();
        EXPECT_FALSE(LerUsuario(conexao, protegida, 1).has_value());
    }
}

// The server tells "U_…" from "u_…", the users' table does not: whatever
// spelling a clerk types, the program reaches only the account of the
// stored login, never another account the server holds.
TEST_F(Usuarios, OutraGrafiaDoLoginNaoAlcancaOutraConta)
{
    const QString outraGrafia = login.toUpper();
    conexao.executarDireto(QStringLiteral("create user '%1'@'%' identified by 'do-dba'").arg(outraGrafia));
    conexao.executarDireto(QStringLiteral("insert into tbempresa (idempresa, nome, idcidade) values (2, 'Segunda', 1)"));
    GravarUsuario(conexao, sessao, novo(), true, QStringLiteral("minha"));
    SessaoAtual dele = sessao;
    dele.Login = login;

    EXPECT_NO_THROW(AlterarSenhaUsuario(conexao, dele, outraGrafia, 1, QStringLiteral("trocada")));
    EXPECT_TRUE(entra(QStringLiteral("trocada"))) << "his own account took it";
    Usuario naSegunda = novo();
    naSegunda.login = outraGrafia;
    naSegunda.idempresa = 2;
    EXPECT_THROW(GravarUsuario(conexao, sessao, naSegunda, true, QStringLiteral("trocada")), Recusa);
    EXPECT_TRUE(ExcluirUsuario(conexao, sessao, outraGrafia, 1).isEmpty());
    EXPECT_EQ(contas(), 0);
    EXPECT_TRUE(entraNoServidor(QStringLiteral("do-dba"), outraGrafia)) << "the other account kept its password";
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select count(*) from mysql.user where user = '%1'").arg(outraGrafia)),
              QStringList{QStringLiteral("1")});
}

} // namespace

namespace {

class PedidoUnico : public PedidoDeLogin {
public:
    PedidoUnico(QString login, QString senha) : credenciais_{std::move(login), std::move(senha)} {}
    std::optional<Credenciais> pedir() override
    {
        if (pedidos_++ > 0)
            return std::nullopt;
        return credenciais_;
    }
    void senhaInvalida() override { recusada = true; }
    bool recusada = false;

private:
    Credenciais credenciais_;
    int pedidos_ = 0;
};

TEST_F(Usuarios, SenhaDaAplicacaoNuncaChegaAoServidor)
{
    const QString criada = QStringLiteral("Criada-%1-ção").arg(banco.nome());
    const QString trocada = QStringLiteral("Trocada-%1-€").arg(banco.nome());
    const QString configurada = linhasDaConsulta(conexao, QStringLiteral("select @@global.general_log, @@global.log_output")).value(0);
    conexao.executarDireto(QStringLiteral("set global log_output = 'TABLE'"));
    conexao.executarDireto(QStringLiteral("set global general_log = 1"));
    GravarUsuario(conexao, sessao, novo(), true, criada);
    AlterarSenhaUsuario(conexao, sessao, login, 1, trocada);
    SessaoAtual entrada = sessao;
    Conexao trabalho(QStringLiteral("trabalho"));
    PedidoUnico pedido(login, trocada);
    const DesfechoLogin desfecho = EfetuarLogin(trabalho, entrada, ini, pedido);
    conexao.executarDireto(QStringLiteral("set global general_log = %1").arg(configurada.section(QLatin1Char('|'), 0, 0)));
    conexao.executarDireto(QStringLiteral("set global log_output = '%1'").arg(configurada.section(QLatin1Char('|'), 1)));

    EXPECT_EQ(desfecho, DesfechoLogin::Entrou);
    EXPECT_FALSE(pedido.recusada);
    const QString registro = linhasDaConsulta(conexao,
                                              QStringLiteral("select convert(argument using utf8mb4) from mysql.general_log "
                                                             "where convert(argument using utf8mb4) like '%%1%'")
                                                  .arg(banco.nome()))
                                 .join(QLatin1Char('\n'));
    EXPECT_FALSE(registro.contains(QStringLiteral("Criada-"))) << registro.toStdString();
    EXPECT_FALSE(registro.contains(QStringLiteral("Trocada-"))) << registro.toStdString();
    EXPECT_EQ(
        linhasDaConsulta(
            conexao, QStringLiteral("select senha = sha1(convert(_utf8mb4'%1' using latin1)) from tbusuario where login = '%2'").arg(trocada, login)),
        QStringList{QStringLiteral("1")})
        << "the digest the server gives the Windows-1252 text";
    conexao.executarDireto(QStringLiteral("truncate table mysql.general_log"));
}

// One login is one person: another company takes it only with the same
// password. Rows an older program stored with two passwords enter each
// company with its own, and only that company.
TEST_F(Usuarios, UmLoginUmaSenhaEmTodasAsEmpresas)
{
    conexao.executarDireto(QStringLiteral("insert into tbempresa (idempresa, nome, idcidade) values (2, 'Segunda', 1)"));
    conexao.executarDireto(QStringLiteral("insert into tbunidade (idempresa, nomeunidade) values (2, 'Filial')"));
    const int filial = linhasDaConsulta(conexao, QStringLiteral("select idunidade from tbunidade where idempresa = 2")).value(0).toInt();
    GravarUsuario(conexao, sessao, novo(), true, QStringLiteral("primeira"));
    Usuario naSegunda = novo();
    naSegunda.idempresa = 2;
    EXPECT_THROW(GravarUsuario(conexao, sessao, naSegunda, true, QStringLiteral("outra")), Recusa);
    EXPECT_FALSE(LerUsuario(conexao, login, 2).has_value());
    EXPECT_TRUE(entra(QStringLiteral("primeira"))) << "the shared account keeps its password";
    EXPECT_TRUE(GravarUsuario(conexao, sessao, naSegunda, true, QStringLiteral("primeira")).isEmpty());

    conexao.executar(QStringLiteral("update tbusuario set senha = :senha where login = :login and idempresa = 2"),
                     {{QStringLiteral("senha"), conexao.dialeto().digestDaSenha(QStringLiteral("segunda"))}, {QStringLiteral("login"), login}});
    LiberarUnidade(conexao, sessao, login, 1, 1);
    LiberarUnidade(conexao, sessao, login, 2, filial);
    const struct {
        const char* senha;
        int empresa;
    } casos[] = {{"primeira", 1}, {"segunda", 2}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.senha);
        SessaoAtual entrada = sessao;
        Conexao trabalho(QStringLiteral("entrada_") + QString::fromLatin1(caso.senha));
        PedidoUnico pedido(login, QString::fromLatin1(caso.senha));
        ASSERT_EQ(EfetuarLogin(trabalho, entrada, ini, pedido), DesfechoLogin::Entrou);
        const QList<ParEmpresaUnidade> pares = paresParaEntrar(trabalho, entrada);
        ASSERT_EQ(pares.size(), 1);
        EXPECT_EQ(pares[0].idEmpresa, caso.empresa);
    }
}

// The digest is taken over Windows-1252 text: a password it cannot hold is
// refused, never stored as question marks.
TEST_F(Usuarios, SenhaQueODigestNaoGuardaERecusada)
{
    const QString chinesa = QStringLiteral("密码密码");
    EXPECT_THROW(GravarUsuario(conexao, sessao, novo(), true, chinesa), Recusa);
    EXPECT_FALSE(LerUsuario(conexao, login, 1).has_value());
    GravarUsuario(conexao, sessao, novo(), true, QStringLiteral("ação€"));
    EXPECT_THROW(AlterarSenhaUsuario(conexao, sessao, login, 1, chinesa), Recusa);
    EXPECT_TRUE(entra(QStringLiteral("ação€"))) << "the password stays";
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select count(*) from tbusuario where senha = sha1('????')")),
              QStringList{QStringLiteral("0")});
}

// The program's own connection account, made with the statements the README
// gives for each choice: for daily work only, or also managing the users'
// accounts.
class ContaDaConexao : public Usuarios {
protected:
    void TearDown() override
    {
        conexao.executarDireto(QStringLiteral("drop user if exists '%1'@'%'").arg(conta));
        Usuarios::TearDown();
    }

    Conexao& conectarCom(const char* grants)
    {
        conexao.executarDireto(QStringLiteral("create user '%1'@'%' identified by 'programa'").arg(conta));
        for (const QString& grant : QString::fromLatin1(grants).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            conexao.executarDireto(QString(grant).replace(QLatin1String("%1"), banco.nome()).replace(QLatin1String("%2"), conta));
        ParametrosConexao p = banco.parametros();
        p.usuario = conta;
        p.senha = QStringLiteral("programa");
        programa.abrir(p);
        return programa;
    }

    // Whether the user's own account runs the query.
    bool contaLe(const QString& senha, const QString& consulta)
    {
        ParametrosConexao p = banco.parametros();
        p.usuario = login;
        p.senha = senha;
        Conexao c(QStringLiteral("le_") + login);
        c.abrir(p);
        try {
            c.executar(consulta);
            return true;
        } catch (const ErroBanco&) {
            return false;
        }
    }

    static constexpr const char* ParaOTrabalho =
        "GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER, INDEX, CREATE TEMPORARY TABLES, EXECUTE ON `%1`.* TO '%2'@'%'";
    static constexpr const char* ParaAsContas = "GRANT ALL PRIVILEGES ON `%1`.* TO '%2'@'%' WITH GRANT OPTION;"
                                                "GRANT CREATE USER ON *.* TO '%2'@'%';"
                                                "GRANT SELECT (User, Host) ON mysql.user TO '%2'@'%'";

    QString conta = QStringLiteral("p_") + banco.nome().right(8);
    Conexao programa{QStringLiteral("programa")};
};

// For daily work the account manages no account: a new login is refused
// (its name could be an account of the server nobody checked) until an
// administrator's account is typed for the occasion, which creates it.
TEST_F(ContaDaConexao, SoParaOTrabalhoPedeUmaContaDeAdministrador)
{
    Conexao& diaria = conectarCom(ParaOTrabalho);
    try {
        GravarUsuario(diaria, sessao, novo(), true, QStringLiteral("primeira"));
        ADD_FAILURE() << "a login saved whose account nobody could check";
    } catch (const SemContaAdministrativa& recusa) {
        EXPECT_TRUE(recusa.mensagem().contains(conta)) << recusa.mensagem().toStdString();
    }
    EXPECT_FALSE(LerUsuario(conexao, login, 1).has_value());

    int pedidos = 0;
    const PedirContaDoServidor administrador = [&]() -> std::optional<ContaDoServidor> {
        ++pedidos;
        return ContaDoServidor{servidorDeTeste().usuario, servidorDeTeste().senha};
    };
    EXPECT_EQ(GravarUsuario(diaria, sessao, novo(), true, QStringLiteral("primeira"), administrador), QStringList());
    EXPECT_EQ(pedidos, 1);
    EXPECT_TRUE(entra(QStringLiteral("primeira")));
    EXPECT_EQ(AlterarSenhaUsuario(diaria, sessao, login, 1, QStringLiteral("segunda"), administrador), QStringList());
    EXPECT_TRUE(entra(QStringLiteral("segunda")));

    const PedirContaDoServidor semPoder = [&]() -> std::optional<ContaDoServidor> { return ContaDoServidor{conta, QStringLiteral("programa")}; };
    const QStringList recusa = AlterarSenhaUsuario(diaria, sessao, login, 1, QStringLiteral("terceira"), semPoder);
    ASSERT_EQ(recusa.size(), 1);
    EXPECT_TRUE(recusa[0].contains(QStringLiteral("também não pode criar contas"))) << recusa[0].toStdString();
}

// Managing accounts through the connection's own account needs no question.
TEST_F(ContaDaConexao, ComDireitoDeAdministrarContasNaoPergunta)
{
    Conexao& privilegiada = conectarCom(ParaAsContas);
    const PedirContaDoServidor naoPergunte = []() -> std::optional<ContaDoServidor> {
        ADD_FAILURE() << "asked for an account";
        return std::nullopt;
    };
    EXPECT_EQ(GravarUsuario(privilegiada, sessao, novo(), true, QStringLiteral("x"), naoPergunte), QStringList());
    EXPECT_TRUE(entra(QStringLiteral("x")));
    EXPECT_TRUE(ExcluirUsuario(privilegiada, sessao, login, 1, naoPergunte).isEmpty());
    EXPECT_EQ(contas(), 0);
}

// A table the start creates reaches the accounts that hold their rights table
// by table; an account that may not grant says so, naming the table.
TEST_F(ContaDaConexao, TabelaCriadaNoInicioChegaAsContas)
{
    conexao.executarDireto(QStringLiteral("drop table tbcoletaalteracao"));
    GravarUsuario(conexao, sessao, novo(), true, QStringLiteral("x"));
    ASSERT_FALSE(contaLe(QStringLiteral("x"), QStringLiteral("select count(*) from tbcoletaalteracao")));

    Conexao& diaria = conectarCom(ParaOTrabalho);
    const QStringList avisos = PrepararBancoNoInicio(diaria, sessao);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains(QStringLiteral("(tbcoletaalteracao)"))) << avisos[0].toStdString();
    EXPECT_FALSE(contaLe(QStringLiteral("x"), QStringLiteral("select count(*) from tbcoletaalteracao")));

    conexao.executarDireto(QStringLiteral("drop table tbcoletaalteracao"));
    EXPECT_EQ(PrepararBancoNoInicio(conexao, sessao), QStringList());
    EXPECT_TRUE(contaLe(QStringLiteral("x"), QStringLiteral("select count(*) from tbcoletaalteracao")));
    EXPECT_FALSE(contaLe(QStringLiteral("x"), QStringLiteral("select senha from tbusuario"))) << "still not the digests";
}

// An account an earlier version made (reading the whole database, writing
// the users' tables, a grant option) is brought to its user's rights at the
// next start; a manager's keeps what it has.
TEST_F(ContaDaConexao, DireitosAmplosDeVersaoAnteriorSaoRetiradosNoInicio)
{
    GravarUsuario(conexao, sessao, novo(), true, QStringLiteral("x"));
    // Written as the account's own database-wide grant is, so that the two
    // are one entry (the server takes the first entry that matches a
    // database, it does not add them up).
    const QString todoOBanco = QString(banco.nome()).replace(QLatin1String("_"), QLatin1String("\\_"));
    for (const char* host : {"%", "localhost"}) {
        conexao.executarDireto(
            QStringLiteral("GRANT SELECT ON `%1`.* TO '%2'@'%3' WITH GRANT OPTION").arg(todoOBanco, login, QString::fromLatin1(host)));
        conexao.executarDireto(
            QStringLiteral("GRANT INSERT ON `%1`.tbusuarioempresa TO '%2'@'%3'").arg(banco.nome(), login, QString::fromLatin1(host)));
    }
    ASSERT_TRUE(contaLe(QStringLiteral("x"), QStringLiteral("select senha from tbusuario")));

    EXPECT_EQ(PrepararBancoNoInicio(conectarCom(ParaOTrabalho), sessao), QStringList()) << "what it cannot see, it does not speak of";
    EXPECT_TRUE(contaLe(QStringLiteral("x"), QStringLiteral("select senha from tbusuario"))) << direitos().toStdString();

    EXPECT_EQ(PrepararBancoNoInicio(conexao, sessao), QStringList());
    EXPECT_FALSE(contaLe(QStringLiteral("x"), QStringLiteral("select senha from tbusuario")));
    EXPECT_TRUE(contaLe(QStringLiteral("x"), QStringLiteral("select count(*) from tbcoleta")));
    const QString d = direitos();
    EXPECT_FALSE(d.contains(QStringLiteral("GRANT OPTION"))) << d.toStdString();
    EXPECT_FALSE(d.contains(QStringLiteral("INSERT ON `%1`.`tbusuarioempresa`").arg(banco.nome()))) << d.toStdString();
}

// The current password again is a success, and gives back an account lost
// on the server.
TEST_F(Usuarios, MesmaSenhaDeNovoRefazAContaPerdida)
{
    GravarUsuario(conexao, sessao, novo(), true, QStringLiteral("igual"));
    for (const char* host : {"%", "localhost"})
        conexao.executarDireto(QStringLiteral("drop user '%1'@'%2'").arg(login, QString::fromLatin1(host)));
    EXPECT_EQ(AlterarSenhaUsuario(conexao, sessao, login, 1, QStringLiteral("igual")), QStringList());
    EXPECT_EQ(contas(), 2);
    EXPECT_TRUE(entra(QStringLiteral("igual")));
}

} // namespace
