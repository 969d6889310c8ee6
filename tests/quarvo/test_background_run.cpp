// Long work on a thread of its own: the windows keep painting, the work has
// a connection of its own that the window's transaction cannot hold back,
// and what the work throws comes back to the window.
#include "tests/core/query_rows.h"
#include "tests/quarvo/gui_script.h"
#include "tests/quarvo/window_context.h"

#include "core/base/errors.h"
#include "core/db/connection.h"
#include "quarvo/app/background_run.h"

#include <QProgressBar>
#include <QThread>
#include <QTimer>

using namespace quarvo;

namespace {

// Exercises executarForaDaTela, which hands a piece of work a Conexao other than the window's and
// returns once the work has ended. The lambdas write into locals of the test, and the assertions
// read them only after the call is back. From inside the work, naTela runs a question on the
// screen's thread and brings its answer back.
class ExecucaoForaDaTela : public ComContextoAposLogin {};

TEST_F(ExecucaoForaDaTela, TelaPintaEnquantoOTrabalhoCorreEmOutraLinhaEOutraConexao)
{
    int batidas = 0;
    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout, [&] { ++batidas; });
    relogio.start(20);
    QThread* daTela = QThread::currentThread();
    QThread* doTrabalho = nullptr;
    QThread* daPergunta = nullptr;
    int pergunta = 0;
    executarForaDaTela(contexto.conexao, [&](Conexao& conexao) {
        doTrabalho = QThread::currentThread();
        EXPECT_NE(&conexao, &contexto.conexao);
        EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select database()")).value(0), banco.nome());
        // At one beat every 20 ms, 400 ms leave room for about 20, so asking for 5 tolerates a
        // slow machine.
        QThread::msleep(400);
        pergunta = naTela([&] {
            daPergunta = QThread::currentThread();
            return 42;
        });
    });
    EXPECT_NE(doTrabalho, daTela);
    EXPECT_EQ(daPergunta, daTela) << "what the work asks the screen runs on the screen's thread";
    EXPECT_EQ(pergunta, 42);
    EXPECT_GE(batidas, 5) << "the event loop ran while the work slept";
}

// The update touches the very row the window has locked, so it succeeds only if the window's
// transaction is ended before the work needs the row.
TEST_F(ExecucaoForaDaTela, TransacaoDaJanelaNaoSeguraOTrabalhoEVeOQueEleGravou)
{
    // The window's connection holds a row lock and a snapshot.
    EXPECT_EQ(linhasDaConsulta(contexto.conexao, QStringLiteral("select nomeunidade from tbunidade where idunidade = 1 for update")).value(0),
              QStringLiteral("Unidade inicial"));
    executarForaDaTela(contexto.conexao, [&](Conexao& conexao) {
        // A lock still held then fails after 3 seconds instead of stalling the run for the
        // server's much longer default.
        conexao.executarDireto(QStringLiteral("set session innodb_lock_wait_timeout = 3"));
        conexao.executar(QStringLiteral("update tbunidade set nomeunidade = 'Fazenda Norte' where idunidade = 1"));
        // Without this commit the window's connection could not read the new name.
        conexao.commit();
    });
    EXPECT_EQ(linhasDaConsulta(contexto.conexao, QStringLiteral("select nomeunidade from tbunidade where idunidade = 1")).value(0),
              QStringLiteral("Fazenda Norte"));
}

TEST_F(ExecucaoForaDaTela, FalhaDoTrabalhoVoltaParaAJanela)
{
    // 1146 is the MySQL code for a table that does not exist, so the error's type and code both
    // survive the change of thread.
    try {
        executarForaDaTela(contexto.conexao, [](Conexao& conexao) { conexao.executar(QStringLiteral("select * from tabela_que_nao_existe")); });
        ADD_FAILURE() << "no error";
    } catch (const ErroBanco& erro) {
        EXPECT_EQ(erro.codigo(), QStringLiteral("1146"));
    }
    EXPECT_EQ(linhasDaConsulta(contexto.conexao, QStringLiteral("select 1")), QStringList{"1"}) << "the window's connection still works";
}

TEST_F(ExecucaoForaDaTela, BarraSegueAContagemEAcabaCheia)
{
    QProgressBar barra;
    ProgressoNaBarra progresso(&barra, QStringLiteral("Contando..."));
    EXPECT_EQ(barra.format(), QStringLiteral("Contando..."));
    int visto = -1;
    executarForaDaTela(contexto.conexao, [&](Conexao&) {
        const Acompanhamento a = progresso.acompanhamento();
        a.total(10);
        for (int i = 0; i < 5; ++i)
            a.passo();
        // Gives the screen time to show the first 5 of 10 steps before the bar is read.
        QThread::msleep(300);
        visto = naTela([&] { return barra.value(); });
        for (int i = 0; i < 5; ++i)
            a.passo();
    });
    EXPECT_EQ(visto, 5) << "the bar followed the work while it ran";
    progresso.concluir();
    EXPECT_EQ(barra.maximum(), 10);
    EXPECT_EQ(barra.value(), 10);
}

} // namespace
