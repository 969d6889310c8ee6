// The users window on real windows over the private MariaDB, accounts read
// back from the server.
#include "tests/core/query_rows.h"
#include "tests/quarvo/gui_script.h"
#include "tests/quarvo/window_context.h"

#include "core/data/data_module.h"
#include "core/startup/data_module_areas.h"
#include "core/users/user_management.h"
#include "quarvo/data/main_window.h"
#include "quarvo/masterdata/registration_window.h"
#include "quarvo/users/password_dialog.h"
#include "quarvo/users/server_account_dialog.h"
#include "quarvo/users/users_window.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace quarvo;

namespace {

// Runs the users window against real server accounts and checks the outcome in the tables, in the
// grants and in the window's state. The main window is created first because the users window
// receives its menu bar and shows a replica of those menus for granting. Tests that need an
// existing user call criarUsuario and then mostrarUsuario; the others go through the window's
// insert action. Boxes are answered by a Roteiro queued beforehand. TearDown removes the server
// accounts, which do not belong to the private database.
class JanelaDeUsuarios : public ComContextoAposLogin {
protected:
    void SetUp() override
    {
        ComContextoAposLogin::SetUp();
        // Accounts are shared by the whole server, so the name takes the last eight characters of
        // the private database's name to keep test databases apart.
        login = QStringLiteral("j_") + banco.nome().right(8);
        principal = std::make_unique<TfmMain>(contexto);
    }
    void TearDown() override
    {
        // The user exists once for each of the two hosts, so both are dropped. The "if exists"
        // covers the tests that never create one.
        for (const char* host : {"%", "localhost"})
            contexto.conexao.executarDireto(QStringLiteral("drop user if exists '%1'@'%2'").arg(login, QString::fromLatin1(host)));
    }

    // A user made by the routine the window calls, for the tests that start from one.
    void criarUsuario(bool comUnidade, bool alterar = false)
    {
        Usuario u;
        u.login = login;
        u.idempresa = 1;
        u.nome = QStringLiteral("Ana");
        u.alterar = alterar;
        // The three export choices are set explicitly because the window refuses to save a user
        // while they are undecided.
        u.exportaProducao = u.exportaAbastecimento = u.exportaHoraMecanica = true;
        GravarUsuario(contexto.conexao, contexto.sessao, u, true, QStringLiteral("x"));
        // Releasing a unit is a separate step. Leaving it out gives a user without any unit, the
        // state in which the window refuses to close.
        if (comUnidade)
            LiberarUnidade(contexto.conexao, contexto.sessao, login, 1, 1);
    }

    QString login;
    std::unique_ptr<TfmMain> principal;
};

TEST_F(JanelaDeUsuarios, IncluiUsuarioComSenhaConfirmadaEContaNoServidor)
{
    TfUsuario janela(contexto, principal->menuBar());
    janela.show();
    esperar(50);
    EXPECT_EQ(janela.edLogin->text(), QStringLiteral("ADMINISTRADOR")) << "opens on the signed-in user";
    ASSERT_TRUE(janela.ActIncluir->isEnabled());
    janela.ActIncluir->trigger();
    EXPECT_EQ(janela.estado(), TfUsuario::Estado::Inserindo);
    EXPECT_FALSE(janela.btAlteraSenha->isVisible());
    janela.edLogin->setText(login);
    janela.edNome->setText(QStringLiteral("Maria"));
    janela.ckIncluir->click();

    Roteiro roteiro;
    roteiro.mensagem(QStringLiteral("Marque ou desmarque cada mapeamento permitido para exportação (Produção, Abastecimento e Hora mecânica)."));
    EXPECT_FALSE(janela.Gravar()) << "the row is refused before any password is asked for";
    EXPECT_TRUE(roteiro.terminado());

    // One click turns each box from undecided into a definite yes, which is stored as S.
    for (QCheckBox* c : {janela.ckAbastecimento, janela.ckProducao, janela.ckHoraMecanica})
        c->click();
    // Steps that open a box act from the event loop, not inside the script.
    roteiro.quando<TfAlteraSenhaUsuario>([](TfAlteraSenhaUsuario* d) { QTimer::singleShot(0, d->actConfirma, &QAction::trigger); });
    // An empty password does not end the exchange: after the message the password dialog is met
    // again, and cancelling it is what makes Gravar return false.
    roteiro.mensagem(QStringLiteral("É preciso informar uma senha para esse usuário!"));
    roteiro.quando<TfAlteraSenhaUsuario>([](TfAlteraSenhaUsuario* d) { d->actCancela->trigger(); });
    EXPECT_FALSE(janela.Gravar()) << "cancelled password: still inserting";
    EXPECT_EQ(janela.estado(), TfUsuario::Estado::Inserindo);
    EXPECT_TRUE(roteiro.terminado());
    janela.grab().save(QDir(pastaDeCapturas()).filePath(QStringLiteral("usuarios.png")));
    Roteiro senha;
    senha.quando<TfAlteraSenhaUsuario>([](TfAlteraSenhaUsuario* d) {
        // The apostrophe would end a carelessly quoted SQL string, so the save below succeeds only
        // if the password is handled properly on its way to the server.
        d->edNovaSenha->setText(QStringLiteral("a'b"));
        d->edConfirmaSenha->setText(QStringLiteral("outra"));
        QTimer::singleShot(0, d->actConfirma, &QAction::trigger);
    });
    senha.mensagem(QStringLiteral("Senhas não conferem. Favor digitar novamente."));
    senha.quando<TfAlteraSenhaUsuario>([](TfAlteraSenhaUsuario* d) {
        d->grab().save(QDir(pastaDeCapturas()).filePath(QStringLiteral("senha-de-usuario.png")));
        // Just the confirmation is entered again, because the dialog kept the new password after
        // the mismatch. Return then confirms in place of the action.
        d->edConfirmaSenha->setText(QStringLiteral("a'b"));
        QTest::keyClick(d->edConfirmaSenha, Qt::Key_Return);
    });
    EXPECT_TRUE(janela.Gravar());
    EXPECT_TRUE(senha.terminado());
    EXPECT_EQ(janela.estado(), TfUsuario::Estado::Navegando);
    // The first S comes from ckIncluir, the other three from the export boxes. In SQL, concat
    // gives NULL if one part is NULL, so a column left undecided would fail here as well.
    EXPECT_EQ(linhasDaConsulta(contexto.conexao,
                               QStringLiteral("select concat(opincluir, exportaproducao, exportaabastecimento, exportahoramecanica) "
                                              "from tbusuario where login = '%1'")
                                   .arg(login)),
              QStringList{QStringLiteral("SSSS")});
    // Read from the server and not from the tables, to show that saving also created the account
    // and gave it rights on this database.
    const QString direitos = linhasDaConsulta(contexto.conexao, QStringLiteral("show grants for '%1'@'%'").arg(login)).join(QLatin1Char('\n'));
    EXPECT_TRUE(direitos.contains(QStringLiteral("GRANT SELECT, INSERT ON `%1`.`tbcoleta`").arg(banco.nome()))) << direitos.toStdString();
}

TEST_F(JanelaDeUsuarios, AcessoIntegralMarcaTudoEDesabilitaOperacoes)
{
    criarUsuario(true);
    TfUsuario janela(contexto, principal->menuBar());
    janela.show();
    janela.mostrarUsuario(login, 1);
    janela.ActAlterar->trigger();
    EXPECT_TRUE(janela.btAlteraSenha->isVisible());
    janela.ckAcessoIntegral->click();
    for (QCheckBox* c : {janela.ckTodasOperacoes, janela.ckTodosMenus, janela.ckCriarUsuario, janela.ckIncluir, janela.ckAlterar, janela.ckExcluir,
                         janela.ckImprimir})
        EXPECT_TRUE(c->isChecked()) << c->text().toStdString();
    // The boxes are locked through their parent, so the individual ticks stay visible but cannot
    // be changed while full access is on.
    EXPECT_FALSE(janela.ckIncluir->parentWidget()->isEnabled());
    janela.ckAcessoIntegral->click();
    EXPECT_FALSE(janela.ckIncluir->isChecked());
    EXPECT_TRUE(janela.ckIncluir->parentWidget()->isEnabled());
    janela.ActCancelar->trigger();
    EXPECT_EQ(janela.estado(), TfUsuario::Estado::Navegando);
}

// The menu copy's titles would otherwise take the bar's Alt letters.
TEST_F(JanelaDeUsuarios, CadaAtalhoComAltLevaAUmSoLugarComACopiaDoMenu)
{
    TfUsuario janela(contexto, principal->menuBar());
    janela.show();
    // An empty replica would let the shortcut check pass without proving anything.
    ASSERT_FALSE(janela.ConfiguraMenus->actions().isEmpty());
    conferirAtalhosUnicos(&janela);
}

TEST_F(JanelaDeUsuarios, MenuReplicaConcedeERetiraSemTocarNaJanelaPrincipal)
{
    criarUsuario(true);
    TfUsuario janela(contexto, principal->menuBar());
    janela.show();
    janela.mostrarUsuario(login, 1);
    QAction* veiculos = janela.entradaDaReplica(QStringLiteral("acCadVeiculos"));
    ASSERT_NE(veiculos, nullptr);
    EXPECT_NE(veiculos, principal->acao(QStringLiteral("acCadVeiculos"))) << "the replica has actions of its own";
    // Granting takes effect at once: the window is neither put into edit nor saved, and the menu
    // is already in the database on the next line.
    veiculos->trigger();
    EXPECT_EQ(MenusDoUsuario(contexto.conexao, login, 1), QStringList{QStringLiteral("acCadVeiculos")});
    ASSERT_EQ(janela.gradeMenus->rowCount(), 1);
    EXPECT_EQ(janela.gradeMenus->item(0, 0)->text(), QStringLiteral("Veículos"));

    QMenu* cadastros = janela.ConfiguraMenus->actions().value(0)->menu();
    // popup() returns immediately, unlike exec(), so the open menu can be captured and closed from
    // here.
    cadastros->popup(janela.mapToGlobal(QPoint(20, 60)));
    esperar(50);
    cadastros->grab().save(QDir(pastaDeCapturas()).filePath(QStringLiteral("usuarios-menu-replica.png")));
    cadastros->close();

    Roteiro roteiro;
    roteiro.mensagem(QStringLiteral("Deseja desabilitar este menu para o usuário?"), QMessageBox::Yes);
    // The signal is emitted directly, which spares the test from finding the cell's position on
    // screen. Removing a menu asks first, although granting it did not.
    Q_EMIT janela.gradeMenus->cellDoubleClicked(0, 0);
    roteiro.esperarFim();
    EXPECT_TRUE(MenusDoUsuario(contexto.conexao, login, 1).isEmpty());

    // The main window's action opens the vehicles and toggles nothing.
    contexto.dados = abrirModuloDeDados(contexto.conexao, contexto.sessao);
    Roteiro cadastro;
    cadastro.quando<TfCadastro>([](TfCadastro* v) { v->ActSair->trigger(); });
    principal->acao(QStringLiteral("acCadVeiculos"))->trigger();
    cadastro.esperarFim();
    EXPECT_TRUE(MenusDoUsuario(contexto.conexao, login, 1).isEmpty()) << "the main window's action toggles nothing";

    janela.ActAlterar->trigger();
    janela.ckTodosMenus->click();
    Roteiro todos;
    // The expected text has its carriage returns turned into line feeds before it is compared.
    // With all menus ticked, a replica entry explains itself with this message.
    todos.mensagem(MensagemTodosOsMenus.split(QLatin1Char('\r')).join(QLatin1Char('\n')));
    veiculos->trigger();
    EXPECT_TRUE(todos.terminado());
}

TEST_F(JanelaDeUsuarios, UnidadesLiberadasEFechamentoSemUnidadeRecusado)
{
    criarUsuario(false);
    TfUsuario janela(contexto, principal->menuBar());
    janela.show();
    janela.mostrarUsuario(login, 1);
    Roteiro roteiro;
    roteiro.mensagem(QStringLiteral("Favor relacionar a unidade para este usuário."));
    janela.ActSair->trigger();
    roteiro.esperarFim();
    EXPECT_TRUE(janela.isVisible()) << "a user who cannot log in anywhere keeps the window open";
    // The refusal also turns to page 1, where a unit can be released straight away.
    EXPECT_EQ(janela.paginas->currentIndex(), 1);
    ASSERT_GE(janela.gradeUnidades->rowCount(), 1);
    janela.gradeUnidades->selectRow(0);
    janela.btAdiciona->click();
    janela.btAdiciona->click();
    EXPECT_EQ(janela.gradePares->rowCount(), 1) << "adding twice keeps one pair";
    janela.grab().save(QDir(pastaDeCapturas()).filePath(QStringLiteral("usuarios-unidades-liberadas.png")));
    // With one unit paired, the same action closes the window without a question, so no script is
    // queued.
    janela.ActSair->trigger();
    EXPECT_FALSE(janela.isVisible());
}

TEST_F(JanelaDeUsuarios, QuemNaoCriaUsuariosNaoIncluiNemMarcaDireitos)
{
    criarUsuario(true, true);
    // Only the session's login changes; the connection keeps its account. The limits seen below
    // therefore come from the window and not from the server. It must be set before the window is
    // created, which opens on the signed-in user.
    contexto.sessao.Login = login;
    TfUsuario janela(contexto, principal->menuBar());
    janela.show();
    esperar(20);
    EXPECT_EQ(janela.edLogin->text(), login);
    EXPECT_FALSE(janela.ActIncluir->isEnabled());
    EXPECT_FALSE(janela.ActExcluir->isEnabled());
    EXPECT_FALSE(janela.btAdiciona->isEnabled());
    EXPECT_TRUE(janela.btAlteraSenha->isVisible()) << "one's own password, while browsing one's own row";
    janela.ActIncluir->setEnabled(true);
    janela.ActIncluir->trigger();
    EXPECT_EQ(janela.estado(), TfUsuario::Estado::Navegando) << "re-enabled by hand, it still does nothing";
    // Changing data is allowed to this user, so the name opens for editing, while the box that
    // grants the right to create users stays locked.
    janela.ActAlterar->trigger();
    EXPECT_FALSE(janela.ckCriarUsuario->isEnabled());
    EXPECT_TRUE(janela.edNome->isEnabled());
}

// Connected for daily work only, the window asks for an administrator's
// server account when it saves a new user, and his account is created
// with it.
TEST_F(JanelaDeUsuarios, ContaDeAdministradorPedidaAoGravar)
{
    const QString diaria = QStringLiteral("w_") + banco.nome().right(8);
    // A second connection keeps the full rights while the window's own one is downgraded. It
    // creates the daily account, reads the results and removes that account at the end.
    Conexao administrador(QStringLiteral("administrador"));
    administrador.abrir(banco.parametros());
    administrador.executarDireto(QStringLiteral("create user '%1'@'%' identified by 'programa'").arg(diaria));
    // The list has neither CREATE USER nor GRANT OPTION, so this account can work with the data
    // but cannot create a server account for a new user.
    administrador.executarDireto(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER, INDEX, CREATE TEMPORARY TABLES, "
                                                "EXECUTE ON `%1`.* TO '%2'@'%'")
                                     .arg(banco.nome(), diaria));
    ParametrosConexao p = banco.parametros();
    p.usuario = diaria;
    p.senha = QStringLiteral("programa");
    contexto.conexao.fechar();
    contexto.conexao.abrir(p);
    // Reopening starts a new server session, where autocommit is on by default, so it has to be
    // switched off again.
    contexto.conexao.definirAutoCommit(false);
    // Runs on any exit from the test. The daily connection is closed before its account is
    // dropped, and the context gets its original rights back, which TearDown needs to drop the
    // users. It is declared after administrador, so that connection is still open when the guard
    // runs.
    const auto devolver = qScopeGuard([&] {
        contexto.conexao.fechar();
        contexto.conexao.abrir(banco.parametros());
        administrador.executarDireto(QStringLiteral("drop user if exists '%1'@'%'").arg(diaria));
    });

    TfUsuario janela(contexto, principal->menuBar());
    janela.show();
    esperar(20);
    janela.ActIncluir->trigger();
    janela.edLogin->setText(login);
    janela.edNome->setText(QStringLiteral("Maria"));
    for (QCheckBox* c : {janela.ckAbastecimento, janela.ckProducao, janela.ckHoraMecanica})
        c->click();
    Roteiro roteiro;
    roteiro.quando<TfAlteraSenhaUsuario>([](TfAlteraSenhaUsuario* d) {
        d->edNovaSenha->setText(QStringLiteral("nova"));
        d->edConfirmaSenha->setText(QStringLiteral("nova"));
        QTimer::singleShot(0, d->actConfirma, &QAction::trigger);
    });
    // The order of the script is part of the check: the user's password comes first, then the
    // administrator's account. Capturing by reference works because Gravar runs the step before
    // the test ends.
    roteiro.quando<TfContaDoServidor>([&](TfContaDoServidor* d) {
        capturarTela(QStringLiteral("conta-do-servidor.png"), {&janela, d});
        d->edUsuario->setText(servidorDeTeste().usuario);
        d->edSenha->setText(servidorDeTeste().senha);
        QTest::keyClick(d->edSenha, Qt::Key_Return);
    });
    EXPECT_TRUE(janela.Gravar());
    EXPECT_TRUE(roteiro.terminado());
    // One account for '%' and one for localhost, the same pair that TearDown drops.
    EXPECT_EQ(linhasDaConsulta(administrador, QStringLiteral("select count(*) from mysql.user where user = '%1'").arg(login)),
              QStringList{QStringLiteral("2")});
    // An account without global rights still has one row here, USAGE. The grantee column stores
    // the quotes as part of its text, hence the doubled ones: '''x''@''%''' matches 'x'@'%'.
    EXPECT_EQ(linhasDaConsulta(administrador,
                               QStringLiteral("select count(*) from information_schema.user_privileges "
                                              "where grantee = '''%1''@''%'''")
                                   .arg(diaria)),
              QStringList{QStringLiteral("1")})
        << "the connection's account gained nothing server-wide (USAGE alone)";
}

} // namespace
