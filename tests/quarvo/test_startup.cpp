// Start-up, login, company/unit choice and the main window, on real windows
// against the private MariaDB.
#include "tests/core/test_database.h"
#include "tests/quarvo/gui_script.h"

#include "core/config/system_ini.h"
#include "core/config/system_setup.h"
#include "core/session.h"
#include "quarvo/app/context.h"
#include "quarvo/data/config_dialog.h"
#include "quarvo/data/login_dialog.h"
#include "quarvo/data/main_window.h"
#include "quarvo/data/splash.h"
#include "quarvo/data/startup.h"
#include "quarvo/data/unit_dialog.h"
#include "quarvo/users/users_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace quarvo;

namespace {

// Runs the program's start-up against a private database while a script answers the windows. The
// fixture prepares the INI file and the tables over connections of its own; a test then queues its
// answers in a Roteiro and calls executarInicializacao, which goes through configuration and login
// and fills contexto. Building TfmMain is the second half, where company and unit are settled,
// with a choice dialog if the user has several. Answers must be queued before the call that opens
// their window. An end of the program arrives as a FimDoPrograma exception.
class Inicio : public ::testing::Test {
protected:
    BancoDeTeste banco;
    QTemporaryDir pasta;
    // Members are built in the order of declaration, so the folder exists when its path is used
    // here, and the context is destroyed before the folder and the database. QTemporaryDir gives
    // the path without a slash at its end, hence the one added.
    std::unique_ptr<Contexto> contexto = std::make_unique<Contexto>(pasta.path() + QLatin1Char('/'));

    // SISTEMA.INI and the database as a first configuration leaves them.
    void configurarAntes()
    {
        // Connection and session are local and end with this method. Of the context only the INI
        // is touched, so the start-up under test still has to open its own connection and log in.
        Conexao conexao(QStringLiteral("configuracao"));
        SessaoAtual sessao;
        ConfigurarSistema(opcoesDeTeste(banco.nome()), conexao, contexto->ini, sessao);
    }

    void executar(const QString& sql)
    {
        // A separate connection for one statement, so preparing data leaves contexto->conexao as
        // the test needs it, even when that one is not open yet.
        Conexao conexao(QStringLiteral("ajuste"));
        conexao.abrir(banco.parametros());
        conexao.executarDireto(sql);
    }

    // Reads over its own connection and not over the program's. A query without a row gives -1,
    // which cannot be confused with a count of 0.
    int contar(const QString& sql)
    {
        Conexao conexao(QStringLiteral("contagem"));
        conexao.abrir(banco.parametros());
        QSqlQuery q = conexao.executar(sql);
        return q.next() ? q.value(0).toInt() : -1;
    }

    static void entrar(Roteiro& roteiro, const char* login, const char* senha)
    {
        // This only queues the step; it runs later, when the login appears. The lambda copies the
        // two pointers because the parameters are gone by then, and the string literals they point
        // to live on.
        roteiro.quando<TfmLogin>([=](TfmLogin* d) {
            d->edLogin->setText(QString::fromLatin1(login));
            d->edSenha->setText(QString::fromLatin1(senha));
            QTest::keyClick(d->edSenha, Qt::Key_Return);
        });
    }

    // MARIA may work in "Unidade inicial" and "Unidade dois" of company 1.
    void usuariaComDuasUnidades()
    {
        configurarAntes();
        // No number is given for the unit. The database has just been configured with unit 1, so
        // this one becomes 2, the number the relations below rely on.
        executar(QStringLiteral("insert into tbunidade (nomeunidade, idempresa) values ('Unidade dois', 1)"));
        criarUsuario("MARIA", "segredo");
        executar(QStringLiteral("insert into tbusuarioempresa (idunidade, idempresa, login) values (1, 1, 'MARIA'), (2, 1, 'MARIA')"));
    }

    // Stores the password as the server's SHA1 of it and uses the login as the name too. The
    // account gets no unit: a test that needs one must insert into tbusuarioempresa itself, and
    // two tests use the lack of it.
    void criarUsuario(const char* login, const char* senha)
    {
        executar(QStringLiteral("insert into tbusuario (login, idempresa, senha, nomeusuario, opincluir, opalterar, opexcluir) "
                                "values ('%1', 1, SHA1('%2'), '%1', 'S', 'S', 'S')")
                     .arg(QString::fromLatin1(login), QString::fromLatin1(senha)));
    }
};

// Nothing is configured beforehand, so the empty folder brings up the configuration dialog first
// and the login after it. The script holds the two answers in that order.
TEST_F(Inicio, PrimeiroInicioConfiguraCriaOBancoEEntraNaJanelaPrincipal)
{
    Roteiro roteiro;
    const ParametrosConexao s = servidorDeTeste();
    roteiro.quando<TfConfigSistema>([&](TfConfigSistema* d) {
        EXPECT_EQ(d->edbase->text(), QStringLiteral("aponta")) << "the dialog starts from its own initial values";
        EXPECT_FALSE(d->Ed_Porta->isEnabled()) << "SQL Server is preselected: no port";
        // Index 0 is the kind of server the tests run against. Choosing it opens the port field,
        // which was closed just before.
        d->cbbanco->setCurrentIndex(0);
        EXPECT_TRUE(d->Ed_Porta->isEnabled());
        d->edhost->setText(s.host);
        d->Ed_Porta->setText(QString::number(s.porta));
        d->edbase->setText(banco.nome());
        d->CheckBox1->setChecked(true);
        EXPECT_TRUE(d->EdUsuario->isEnabled());
        d->EdUsuario->setText(s.usuario);
        d->EdSenha->setText(s.senha);
        EXPECT_TRUE(d->avisoDaConta->isVisible()) << "who types the account reads what it gives every clerk";
        d->grab().save(QDir(pastaDeCapturas()).filePath(QStringLiteral("configuracao.png")));
        d->actOk()->trigger();
    });
    entrar(roteiro, "ADMINISTRADOR", "BORLAVEX");
    executarInicializacao(*contexto);
    // The script must have run out: a start-up that skipped the configuration or the login would
    // leave a step behind.
    EXPECT_TRUE(roteiro.terminado());

    const ConfiguracaoBanco lida = lerConfiguracaoBanco(contexto->ini);
    EXPECT_EQ(lida.banco, banco.nome());
    EXPECT_TRUE(lida.mascarado);
    // The keys are looked up by name as well, so one that is missing from the file cannot hide
    // behind the values the reader returned.
    for (const char* chave : {"database", "PORTA", "hostname", "qualbanco", "user", "senha", "mascarado"})
        EXPECT_TRUE(contexto->ini.existe(QStringLiteral("BANCO"), QString::fromLatin1(chave))) << chave;
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tbversao where idversao = 1")), 1);
    // Start-up leaves the connection without autocommit, so what is written through it afterwards
    // needs an explicit commit.
    EXPECT_FALSE(contexto->conexao.autoCommit());
    EXPECT_EQ(contexto->sessao.Login, QStringLiteral("ADMINISTRADOR"));
    EXPECT_EQ(contexto->sessao.VersaoPrograma, VersaoExecutavel());

    // The administrator has one pair: no selection dialog.
    TfmMain janela(*contexto);
    EXPECT_LE(janela.minimumSizeHint().width(), 1024);
    // A limit of 700 leaves 68 of the 768 pixels for panels.
    EXPECT_LE(janela.minimumSizeHint().height(), 700) << "fits a 1024 x 768 screen with room for the desktop's panels";
    janela.showMaximized();
    esperar(100);
    const QRect tela = janela.screen()->availableGeometry();
    EXPECT_TRUE(tela.contains(janela.frameGeometry())) << "never taller than the screen";
    EXPECT_TRUE(janela.statusBar()->isVisible());
    // QRect::bottom() is the last row inside the rectangle, so in a window 700 high the bar may
    // reach row 699 and no further.
    EXPECT_LE(janela.statusBar()->geometry().bottom(), janela.height() - 1) << "the status bar is on screen";
    EXPECT_EQ(contexto->sessao.IdEmpresa, 1);
    EXPECT_EQ(contexto->sessao.IdUnidade, 1);
    // The order is login, date, unit, company. Other tests read the unit at index 2 and the
    // company at index 3, so a change of order touches them too.
    EXPECT_EQ(janela.textosDaBarraDeStatus(),
              (QStringList{QStringLiteral("ADMINISTRADOR"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")),
                           QStringLiteral("Unidade inicial"), QStringLiteral("Empresa inicial")}));
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Zodarirovi du Dozidudezav"));
    // An exact count: adding or removing a menu entry means changing this number.
    EXPECT_EQ(janela.acoes().size(), 41);
    EXPECT_TRUE(janela.acao(QStringLiteral("acAjudaSobre"))->isEnabled());
    EXPECT_TRUE(janela.acao(QStringLiteral("acEquipColetar"))->isEnabled());
    EXPECT_TRUE(janela.acao(QStringLiteral("acEquipExportaSap"))->isEnabled());
    EXPECT_TRUE(janela.acao(QStringLiteral("acConfUsuario"))->isEnabled());
    for (QAction* a : janela.acoes())
        EXPECT_TRUE(a->isEnabled() && a->isVisible()) << a->objectName().toStdString() << ": every entry opens its window";
    auto* logo = janela.findChild<QLabel*>(QStringLiteral("imgLogoKelvaram"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->x(), janela.width() - logo->width() - 20);
    // In a window 700 high, a logo 100 high starts at 490 and ends on row 589, so the status bar
    // has to begin at 590 or lower.
    EXPECT_EQ(logo->y(), janela.height() - logo->height() - 110);
    EXPECT_LT(logo->geometry().bottom(), janela.statusBar()->geometry().top()) << "the logo is seen above the status bar";
    esperar(100);
    janela.grab().save(QDir(pastaDeCapturas()).filePath(QStringLiteral("janela-principal.png")));

    // Its dialogs open centred over it.
    Roteiro sobre;
    // Queued before the action is triggered, because the dialog holds the program until this step
    // accepts it.
    sobre.quando<QDialog>([&](QDialog* d) {
        esperar(50);
        EXPECT_TRUE(centradoEm(d, janela.frameGeometry()));
        capturarTela(QStringLiteral("janela-principal-com-sobre.png"), {&janela, d});
        d->accept();
    });
    janela.acao(QStringLiteral("acAjudaSobre"))->trigger();
    EXPECT_TRUE(sobre.terminado());

    // Closing asks first; No keeps the program running.
    Roteiro fechar;
    fechar.mensagem(QStringLiteral("Deseja realmente sair do sistema?"), QMessageBox::No);
    janela.close();
    // Waits until the question has been answered; looking at the window's visibility earlier would
    // prove nothing about the answer No.
    fechar.esperarFim();
    EXPECT_TRUE(janela.isVisible());
    fechar.mensagem(QStringLiteral("Deseja realmente sair do sistema?"), QMessageBox::Yes);
    // The menu's exit leads to the same question as closing the window, this time answered with
    // Yes.
    janela.acao(QStringLiteral("acCadSair"))->trigger();
    fechar.esperarFim();
    EXPECT_FALSE(janela.isVisible());
}

// Until the login every dialog and box of the start-up belongs to the splash:
// shown above it, centred on it, with the keyboard focus. A configuration
// the server refuses is said and the dialog comes back with what was typed.
TEST_F(Inicio, DialogosDoInicioAparecemSobreOSplashCentradosEComOFoco)
{
    const ParametrosConexao s = servidorDeTeste();
    // The first pass cancels the dialog at once and sees one message. The second enters a port
    // that fails, gets the error box, finds the dialog open again and cancels it, which makes two
    // messages.
    for (const bool cancelar : {true, false}) {
        SCOPED_TRACE(cancelar ? "cancelada" : "servidor-inacessivel");
        TFmSplash splash(VersaoExecutavel());
        splash.show();
        EXPECT_FALSE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(centradoEm(&splash, splash.screen()->availableGeometry()));
        // Called from the script's steps, when the dialog is on screen and has a native window to
        // ask for its transient parent. ASSERT_NE leaves just this lambda, so the step goes on and
        // still closes its dialog.
        const auto sobreOSplash = [&splash](QWidget* w) {
            EXPECT_EQ(w->parentWidget(), &splash);
            EXPECT_EQ(w->windowHandle()->transientParent(), splash.windowHandle()) << "stacked above the splash";
            EXPECT_TRUE(centradoEm(w, splash.frameGeometry())) << "centred on the splash";
            EXPECT_EQ(QApplication::activeWindow(), w);
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_TRUE(w->isAncestorOf(QApplication::focusWidget())) << "the keyboard goes to it";
        };
        QStringList mensagens;
        // Serves both boxes of the second pass. The list has one entry exactly when the first of
        // them, the error, is showing, and that is the one captured.
        const auto anotar = [&](QMessageBox* caixa) {
            esperar(50);
            sobreOSplash(caixa);
            mensagens << caixa->text();
            if (!cancelar && mensagens.size() == 1)
                capturarTela(QStringLiteral("inicio-erro-sobre-o-splash.png"), {&splash, caixa});
            caixa->accept();
        };
        Roteiro roteiro;
        if (!cancelar) {
            roteiro.quando<TfConfigSistema>([&](TfConfigSistema* d) {
                esperar(50);
                sobreOSplash(d);
                d->cbbanco->setCurrentIndex(0);
                d->edhost->setText(s.host);
                // Only the port is wrong; the other values are those of the test server, so the
                // refusal can be put down to the server not being reached.
                d->Ed_Porta->setText(QStringLiteral("1"));
                d->edbase->setText(banco.nome());
                d->EdUsuario->setText(s.usuario);
                d->EdSenha->setText(s.senha);
                d->actOk()->trigger();
            });
            roteiro.quando<QMessageBox>(anotar);
        }
        // In the first pass this answers the first dialog, in the second the one that comes back
        // after the error.
        roteiro.quando<TfConfigSistema>([&](TfConfigSistema* d) {
            esperar(50);
            sobreOSplash(d);
            if (cancelar) {
                capturarTela(QStringLiteral("inicio-configuracao-sobre-o-splash.png"), {&splash, d});
            } else {
                EXPECT_EQ(d->Ed_Porta->text(), QStringLiteral("1")) << "what was typed is kept";
                EXPECT_EQ(d->EdUsuario->text(), s.usuario);
            }
            d->actCancelar()->trigger();
        });
        roteiro.quando<QMessageBox>(anotar);
        EXPECT_THROW(executarInicializacao(*contexto, &splash), FimDoPrograma);
        // Stops here on a wrong count, since first() and last() below need a list that is not
        // empty.
        ASSERT_EQ(mensagens.size(), cancelar ? 1 : 2);
        if (!cancelar) {
            EXPECT_TRUE(mensagens.first().startsWith(QStringLiteral("Não foi possível configurar o sistema.\n\n")))
                << mensagens.first().toStdString();
            EXPECT_TRUE(mensagens.first().contains(QStringLiteral("Não foi possível alcançar o servidor de banco de dados")))
                << mensagens.first().toStdString();
        }
        EXPECT_EQ(mensagens.last(), QStringLiteral("Não é possível continuar sem configurar o sistema"));
        // The next pass needs a context that no start-up has used yet. The folder stays the same,
        // and the splash is already a new one for each pass.
        contexto = std::make_unique<Contexto>(pasta.path() + QLatin1Char('/'));
    }
}

TEST_F(Inicio, LoginCentradoELegivelTambemAposSenhaErrada)
{
    configurarAntes();
    TFmSplash splash(VersaoExecutavel());
    splash.show();
    // Taken while the splash is still showing, since the login hides it. The login is measured
    // against the screen and not against the splash.
    const QRect tela = splash.screen()->availableGeometry();
    Roteiro roteiro;
    roteiro.quando<TfmLogin>([&](TfmLogin* d) {
        esperar(50);
        EXPECT_FALSE(splash.isVisible()) << "the login hides the splash";
        EXPECT_TRUE(centradoEm(d, tela));
        EXPECT_TRUE(d->styleSheet().isEmpty()) << "nothing for its message boxes to inherit";
        d->edLogin->setText(QStringLiteral("ADMINISTRADOR"));
        d->edSenha->setText(QStringLiteral("errada"));
        capturarTela(QStringLiteral("login.png"), {d});
        QTest::keyClick(d->edSenha, Qt::Key_Return);
    });
    roteiro.quando<QMessageBox>([&](QMessageBox* caixa) {
        esperar(50);
        EXPECT_EQ(caixa->text(), QStringLiteral("Senha inválida"));
        EXPECT_EQ(caixa->windowTitle(), QStringLiteral("Aviso"));
        // This is the name Qt itself gives the text label of a QMessageBox; the assertion stops
        // the step if no such label is found.
        auto* texto = caixa->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(texto, nullptr);
        EXPECT_EQ(texto->palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::WindowText))
            << "the box keeps the desktop's colours";
        capturarTela(QStringLiteral("login-senha-invalida.png"), {caixa});
        caixa->accept();
    });
    roteiro.quando<TfmLogin>([&](TfmLogin* d) {
        esperar(50);
        EXPECT_TRUE(centradoEm(d, tela)) << "centred again after the wrong password";
        // Only the password is typed again: the login from the first attempt is still in its
        // field, and this attempt succeeds because of it.
        d->edSenha->setText(QStringLiteral("BORLAVEX"));
        QTest::keyClick(d->edSenha, Qt::Key_Return);
    });
    executarInicializacao(*contexto, &splash);
    EXPECT_TRUE(roteiro.terminado());
}

TEST_F(Inicio, ConfiguracaoCanceladaEncerraSemGravar)
{
    Roteiro roteiro;
    roteiro.quando<TfConfigSistema>([](TfConfigSistema* d) { d->actCancelar()->trigger(); });
    roteiro.mensagem(QStringLiteral("Não é possível continuar sem configurar o sistema"));
    EXPECT_THROW(executarInicializacao(*contexto), FimDoPrograma);
    // The INI object in the context exists in either case, so the file on disk is what shows that
    // nothing was saved.
    EXPECT_FALSE(QFile::exists(contexto->ini.caminho()));
}

// Each attempt is wrong in its own way: a wrong password, an unknown login with a valid password,
// and the right password in small letters, which shows that case counts. The third brings two
// boxes, the usual one and then the notice that the program ends.
TEST_F(Inicio, TresSenhasErradasEncerramOPrograma)
{
    configurarAntes();
    Roteiro roteiro;
    entrar(roteiro, "ADMINISTRADOR", "errada");
    roteiro.mensagem(QStringLiteral("Senha inválida"));
    roteiro.quando<TfmLogin>([](TfmLogin* d) {
        EXPECT_EQ(d->edLogin->text(), QStringLiteral("ADMINISTRADOR")) << "the fields stay as typed";
        d->edLogin->setText(QStringLiteral("NINGUEM"));
        d->edSenha->setText(QStringLiteral("BORLAVEX"));
        QTest::keyClick(d->edSenha, Qt::Key_Return);
    });
    roteiro.mensagem(QStringLiteral("Senha inválida"));
    entrar(roteiro, "ADMINISTRADOR", "borlavex");
    roteiro.mensagem(QStringLiteral("Senha inválida"));
    roteiro.mensagem(QStringLiteral("Tentativas de login excedidas. O sistema será abortado"));
    EXPECT_THROW(executarInicializacao(*contexto), FimDoPrograma);
    EXPECT_TRUE(roteiro.terminado());
    // The login needed an open connection to check the passwords, and ending the program has to
    // close it again.
    EXPECT_FALSE(contexto->conexao.aberta());
}

TEST_F(Inicio, SegundaTentativaCertaEntra)
{
    configurarAntes();
    Roteiro roteiro;
    entrar(roteiro, "ADMINISTRADOR", "errada");
    roteiro.mensagem(QStringLiteral("Senha inválida"));
    entrar(roteiro, "ADMINISTRADOR", "BORLAVEX");
    executarInicializacao(*contexto);
    EXPECT_TRUE(roteiro.terminado());
    // The data module is there after a successful login, so one failed attempt before it does no
    // harm.
    EXPECT_NE(contexto->dados, nullptr);
}

TEST_F(Inicio, LoginFechadoSemConfirmarEncerraSemMensagem)
{
    configurarAntes();
    Roteiro roteiro;
    // Escape closes the login without an attempt. No message is queued, because none is expected
    // before the program ends.
    roteiro.quando<TfmLogin>([](TfmLogin* d) { QTest::keyClick(d->edLogin, Qt::Key_Escape); });
    EXPECT_THROW(executarInicializacao(*contexto), FimDoPrograma);
}

TEST_F(Inicio, UsuarioComDuasUnidadesEscolheNaListaQueOFiltroEstreita)
{
    usuariaComDuasUnidades();

    Roteiro roteiro;
    entrar(roteiro, "MARIA", "segredo");
    executarInicializacao(*contexto);

    // The value -1 marks a dialog that never came: the expectations of 2 and 1 rows then fail
    // instead of passing by chance.
    int linhasAntes = -1, linhasDepois = -1;
    roteiro.quando<TfLoginEmpresa>([&](TfLoginEmpresa* d) {
        linhasAntes = d->grade->model()->rowCount();
        QTest::keyClicks(d->edFiltro, QStringLiteral("dois"));
        // The filter waits a second after the last key. At 500 ms both units are still listed; 800
        // ms more makes 1300 ms, and only the unit with "dois" in its name is left.
        esperar(500);
        EXPECT_EQ(d->grade->model()->rowCount(), 2) << "the list is narrowed only a second after the last key";
        esperar(800);
        linhasDepois = d->grade->model()->rowCount();
        d->actOk()->trigger();
    });
    // The choice dialog opens while the main window is being built, so its step was queued after
    // the login had finished and before this line.
    TfmMain janela(*contexto);
    EXPECT_EQ(linhasAntes, 2);
    EXPECT_EQ(linhasDepois, 1);
    EXPECT_EQ(contexto->sessao.IdUnidade, 2);
    EXPECT_EQ(contexto->sessao.NomeUnidade, QStringLiteral("Unidade dois"));
    EXPECT_EQ(janela.textosDaBarraDeStatus().value(2), QStringLiteral("Unidade dois"));
}

TEST_F(Inicio, SelecaoDeUnidadePorSetasEDuploClique)
{
    usuariaComDuasUnidades();
    Roteiro roteiro;
    entrar(roteiro, "MARIA", "segredo");
    executarInicializacao(*contexto);

    roteiro.quando<TfLoginEmpresa>([&](TfLoginEmpresa* d) {
        d->edFiltro->setFocus();
        // The keys go to the filter field, yet it is the current row of the list that moves, so
        // the user can type and choose without leaving the field.
        QTest::keyClick(d->edFiltro, Qt::Key_Down);
        EXPECT_EQ(d->grade->currentIndex().row(), 1);
        QTest::keyClick(d->edFiltro, Qt::Key_Up);
        EXPECT_EQ(d->grade->currentIndex().row(), 0);
        QTest::keyClick(d->grade, Qt::Key_Return); // as a double click
    });
    TfmMain janela(*contexto);
    // Both units belong to company 1, and "dois" sorts before "inicial", so row 0 is unit 2
    // although it was created later.
    EXPECT_EQ(contexto->sessao.NomeUnidade, QStringLiteral("Unidade dois")) << "ordered by company, then unit name";
}

TEST_F(Inicio, UsuarioSemUnidadeRecebeAUnidade1DaMenorEmpresa)
{
    configurarAntes();
    criarUsuario("JOSE", "segredo");
    Roteiro roteiro;
    entrar(roteiro, "JOSE", "segredo");
    executarInicializacao(*contexto);
    TfmMain janela(*contexto);
    EXPECT_EQ(contexto->sessao.IdEmpresa, 1);
    EXPECT_EQ(contexto->sessao.IdUnidade, 1);
    // criarUsuario left JOSE without a unit, so this row can only have been written while the main
    // window was being built.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from tbusuarioempresa where login = 'JOSE' and idunidade = 1 and idempresa = 1")), 1);
    EXPECT_EQ(janela.textosDaBarraDeStatus().value(3), QStringLiteral("Empresa inicial"));
}

TEST_F(Inicio, SemUnidadeCadastradaSimAbreAJanelaDeUsuarios)
{
    configurarAntes();
    // The relations go before the units they refer to. ADMINISTRADOR can still log in, since the
    // account itself is not touched.
    executar(QStringLiteral("delete from tbusuarioempresa"));
    executar(QStringLiteral("delete from tbunidade"));
    Roteiro roteiro;
    entrar(roteiro, "ADMINISTRADOR", "BORLAVEX");
    executarInicializacao(*contexto);
    roteiro.mensagem(QStringLiteral("Não há unidade cadastrada!\nDeseja cadastrar agora?"), QMessageBox::Yes);
    roteiro.quando<TfUsuario>([](TfUsuario* u) {
        EXPECT_EQ(u->edLogin->text(), QStringLiteral("ADMINISTRADOR"));
        // Leaving is put off until this step has returned to the event loop, because it raises a
        // warning box that the next step of the script has to answer.
        QTimer::singleShot(0, u->ActSair, &QAction::trigger);
    });
    // No unit exists: the warning, and the window closes all the same.
    roteiro.mensagem(QStringLiteral("Favor relacionar a unidade para este usuário."));
    roteiro.mensagem(QStringLiteral("Sistema abortado! Não foi criado o relacionamento."));
    // The exception comes out of the constructor, so there is no main window afterwards.
    EXPECT_THROW(TfmMain janela(*contexto), FimDoPrograma);
    EXPECT_TRUE(roteiro.terminado());
}

TEST_F(Inicio, SemUnidadeUmNaMenorEmpresaOProgramaPara)
{
    configurarAntes();
    criarUsuario("JOSE", "segredo");
    // Unit 1 moves to company 7, and company 1 gets a unit with another number. The lowest company
    // is still 1 but has no unit 1, so the relation that JOSE would be given cannot be made and
    // the program ends.
    executar(QStringLiteral("update tbunidade set idempresa = 7 where idunidade = 1"));
    executar(QStringLiteral("insert into tbunidade (nomeunidade, idempresa) values ('Outra', 1)"));
    Roteiro roteiro;
    entrar(roteiro, "JOSE", "segredo");
    executarInicializacao(*contexto);
    roteiro.mensagem(QStringLiteral("Sistema abortado! Não foi criado o relacionamento."));
    EXPECT_THROW(TfmMain janela(*contexto), FimDoPrograma);
}

TEST_F(Inicio, EnterNumCampoPassaParaOProximo)
{
    TfConfigSistema dialogo(contexto->sessao);
    dialogo.show();
    QApplication::setActiveWindow(&dialogo);
    // A field has the keyboard focus only in an active window, so without this wait the check on
    // edbase could fail for reasons outside the dialog.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
    dialogo.edhost->setFocus();
    QTest::keyClick(dialogo.edhost, Qt::Key_Return);
    EXPECT_TRUE(dialogo.edbase->hasFocus());
    EXPECT_TRUE(dialogo.isVisible()) << "Enter does not close the window";
}

} // namespace
