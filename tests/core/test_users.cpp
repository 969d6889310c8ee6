// Users and their database accounts, reading the server's own state.
#include "tests/core/query_rows.h"
#include "tests/core/test_database.h"

#include "core/errors.h"
#include "core/startup/sign_in.h"
#include "core/users/menu_permissions.h"
#include "core/users/user_management.h"

#include <QCryptographicHash>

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
        for (const char* host : {"%", "localhost"})
            conexao.executarDireto(QStringLiteral("drop user if exists '%1'@'%2'").arg(login, QString::fromLatin1(host)));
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
    EXPECT_TRUE(d.contains(QStringLiteral("GRANT SELECT, INSERT, EXECUTE ON `%1`.*").arg(banco.nome()))) << d.toStdString();
    EXPECT_TRUE(d.contains(QStringLiteral("INSERT ON `%1`.`tbusuarioempresa`").arg(banco.nome()))) << d.toStdString();
    EXPECT_FALSE(d.contains(QStringLiteral("UPDATE"))) << d.toStdString();
    EXPECT_EQ(direitos("localhost").count(QStringLiteral("GRANT")), d.count(QStringLiteral("GRANT"))) << "both hosts alike";
    EXPECT_TRUE(entra(senha)) << "the account takes the password the user typed";
    const QString digest = linhasDaConsulta(conexao, QStringLiteral("select senha from tbusuario where login = '%1'").arg(login)).value(0);
    EXPECT_FALSE(entra(digest)) << "and not the stored digest";
    EXPECT_EQ(digestSenha(conexao, senha), digest.toLatin1()) << "the sign-in verifies the accented password";
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select logincriacao from tbusuario where login = '%1'").arg(login)),
              QStringList{QStringLiteral("ADMINISTRA")}) << "cut to its ten characters";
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
    EXPECT_TRUE(d.contains(QStringLiteral("GRANT SELECT, UPDATE, DELETE, EXECUTE ON `%1`.*").arg(banco.nome()))) << d.toStdString();
    u.criarUsuario = true;
    GravarUsuario(conexao, sessao, u, false);
    EXPECT_TRUE(direitos().contains(QStringLiteral("GRANT ALL PRIVILEGES ON `%1`.*").arg(banco.nome()))) << direitos().toStdString();
    u.criarUsuario = u.alterar = u.excluir = false;
    GravarUsuario(conexao, sessao, u, false);
    d = direitos();
    EXPECT_FALSE(d.contains(QStringLiteral("ALL PRIVILEGES"))) << d.toStdString();
    EXPECT_TRUE(d.contains(QStringLiteral("GRANT SELECT, EXECUTE ON `%1`.*").arg(banco.nome()))) << d.toStdString();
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
    LiberarUnidade(conexao, login, 1, 1);
    LiberarUnidade(conexao, login, 1, 1);
    AlternarMenu(conexao, sessao, login, 1, QStringLiteral("acEquipColetar"), QStringLiteral("Coletar"));
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select count(*) from tbusuarioempresa where login = '%1'").arg(login)), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(ExcluirUsuario(conexao, sessao, login, 1).isEmpty());
    EXPECT_EQ(contas(), 0);
    for (const char* tabela : {"tbusuario", "tbmenu", "tbusuarioempresa"})
        EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select count(*) from %1 where login = '%2'").arg(QString::fromLatin1(tabela), login)),
                  QStringList{QStringLiteral("0")}) << tabela;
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

TEST_F(Usuarios, QuemNaoCriaUsuariosNaoSeDaDireitos)
{
    GravarUsuario(conexao, sessao, novo(), true, QStringLiteral("x"));
    SessaoAtual dele = sessao;
    dele.Login = login;
    EXPECT_THROW(exigirQuemCriaUsuarios(conexao, dele), Recusa);
    Usuario u = novo();
    u.nome = QStringLiteral("Maria S.");
    EXPECT_NO_THROW(GravarUsuario(conexao, dele, u, false)) << "own data may change";
    u.criarUsuario = true;
    EXPECT_THROW(GravarUsuario(conexao, dele, u, false), Recusa);
    Usuario outro = novo();
    outro.login = QStringLiteral("outro");
    EXPECT_THROW(GravarUsuario(conexao, dele, outro, true, QStringLiteral("x")), Recusa);
    EXPECT_FALSE(LerUsuario(conexao, login, 1)->criarUsuario);
}

TEST_F(Usuarios, HashDaContaIgualAoDoServidor)
{
    for (const char* senha : {"senha", "a'b\\c", "ção"}) {
        QSqlQuery q = conexao.executar(QStringLiteral("select password(:s)"), {{QStringLiteral("s"), QString::fromUtf8(senha)}});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(conexao.dialeto().senhaDaConta(QString::fromUtf8(senha)), q.value(0).toString()) << senha;
    }
}

TEST_F(Usuarios, ContaQueJaExisteRecebeASenha)
{
    conexao.executarDireto(QStringLiteral("create user '%1'@'%' identified by 'antiga'").arg(login));
    EXPECT_TRUE(GravarUsuario(conexao, sessao, novo(), true, QStringLiteral("nova")).isEmpty());
    EXPECT_TRUE(entra(QStringLiteral("nova")));
    EXPECT_EQ(contas(), 2);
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
    const QString registro = linhasDaConsulta(conexao, QStringLiteral("select convert(argument using utf8mb4) from mysql.general_log "
                                                                      "where convert(argument using utf8mb4) like '%%1%'")
                                                           .arg(banco.nome()))
                                 .join(QLatin1Char('\n'));
    EXPECT_FALSE(registro.contains(QStringLiteral("Criada-"))) << registro.toStdString();
    EXPECT_FALSE(registro.contains(QStringLiteral("Trocada-"))) << registro.toStdString();
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select senha = sha1(convert(_utf8mb4'%1' using latin1)) from tbusuario where login = '%2'")
                                            .arg(trocada, login)),
              QStringList{QStringLiteral("1")})
        << "the digest the server gives the Windows-1252 text";
    conexao.executarDireto(QStringLiteral("truncate table mysql.general_log"));
}

} // namespace
