// The collection window's actions end to end: vantilo-sim on a pseudo-terminal,
// the link library, the import and the real database.
#include "tests/core/test_database.h"
#include "tests/devicelink/simulator.h"
#include "tests/test_files.h"

#include "core/base/files/work_area.h"
#include "core/collection/workflow.h"
#include "core/config/system_ini.h"
#include "core/link/terminal_link.h"
#include "core/schema/schema_version.h"
#include "core/session.h"

#include <QTemporaryDir>

#include <functional>
#include <optional>

using namespace quarvo;

namespace {

// SetUp stores this number in the session, and each test hands it to mapearPorta with a device
// path. Both sides must use the same number, or the workflow would not reach the simulator the
// test started.
constexpr int Porta = 11;

// Keeps what the workflow shows, in order, so the tests can compare exact texts. A call to
// limparStatus empties status, but avisos and erros keep growing until a test clears them, so a
// test that runs two actions has to clear avisos in between.
struct Registro : InterfaceColeta {
    QStringList status, avisos, erros;
    int importacoes = 0;
    void limparStatus() override { status.clear(); }
    void mostrarStatus(const QString& l) override { status << l; }
    void informar(const QString& t) override { avisos << t; }
    void mostrarErro(const QString& t) override { erros << t; }
    // Ignores the duration and returns at once, so pauses cost the tests no time. The check is
    // needed because calling an empty std::function throws.
    void aguardar(int) override
    {
        if (esperando)
            esperando();
    }
    QString escolherArquivo() override { return {}; }
    std::function<void()> esperando; // runs in each pause
    void coletaImportada(const ResultadoImportacao&) override { ++importacoes; }
};

// Four records follow the terminal line, which is where the count in "RST 4 registros apagados"
// comes from. The E value 00000045 matches the vehicle with codigo 45 inserted by SetUp, and the A
// value 3 matches its idmapa. Changing either side alone breaks the expected status lines or the
// import.
const QByteArray Registros = "terminal 000123\n"
                             "02/03/2026 06:30 A 00000003\n"
                             "02/03/2026 06:30 E 00000045\n"
                             "02/03/2026 06:30 F 00012345\n"
                             "02/03/2026 06:30 B 00012000\n";

class Fluxo : public ComBancoConfigurado {
protected:
    Registro tela;
    // Members are built in declaration order. The lambda writes to tela, and fluxo is given both
    // terminal and tela, so tela has to come first and fluxo last; destruction then runs the other
    // way round.
    TerminalVantilink terminal{[this](const QString& l) { tela.mostrarStatus(l); }};
    FluxoColeta fluxo{conexao, sessao, terminal, tela};

    void SetUp() override
    {
        ComBancoConfigurado::SetUp();
        // With auto-commit off, the rows below stay in an open transaction until the commit at the
        // end. Left uncommitted, a rollback during the action under test would take the test data
        // with it.
        conexao.definirAutoCommit(false);
        // The path of the temporary folder has no trailing separator, so one is added before the
        // session holds it as a prefix.
        sessao.PastaSistema = pasta.path() + QLatin1Char('/');
        sessao.IdUnidade = 1;
        sessao.PortaIButton = Porta;
        // The second unit is there so that a collector can belong to a unit other than the
        // session's, which is 1.
        executarTodos(
            conexao,
            {
                "insert into tbunidade (nomeunidade, idempresa) values ('Unidade dois', 1)",
                "insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (3, 'INICIO', 'IT', 1)",
                "insert into tbmapaaponta (idmapa, ordem, origemcoletor, mensagem, origemdados, idunidade) values "
                "(3, 1, 'F', 'VEICULO', 10, 1), (3, 2, 'F', 'APONTAD', 11, 1), (3, 3, 'C', 'KM', 2, 1)",
                "insert into tbveiculo (idveiculo, formapropriedade, nomeveiculo, codigo, idunidade) values ('A1B2C', 'EP', 'TRATOR 45', 45, 1)",
            });
        conexao.commit();
    }

    // The id 123 is the numeric value of the terminal code "000123". Tests that expect an import
    // call this before the action; the unit decides whether Coletar accepts the terminal or
    // refuses it.
    void registrarColetor(int unidade)
    {
        conexao.executar(QStringLiteral("insert into tbcoletor (idcoletor, descricao, idunidade) values (123, 'RELOGIO', :u)"),
                         {{QStringLiteral("u"), unidade}});
        conexao.commit();
    }

    QString descrever(const QByteArray& texto) { return gravarArquivo(pasta.path(), QStringLiteral("registros.txt"), texto); }

    // Returns -1 when no row can be read, so a failed count cannot pass for zero collections.
    int coletas(int unidade)
    {
        QSqlQuery q = conexao.executar(QStringLiteral("select count(*) from tbcoleta where idunidade = :u"), {{QStringLiteral("u"), unidade}});
        return q.next() ? q.value(0).toInt() : -1;
    }
};

TEST_F(Fluxo, ColetarVerificaApagaEImporta)
{
    registrarColetor(1);
    Simulador sim({QStringLiteral("--registros"), descrever(Registros)});
    mapearPorta(Porta, sim.dispositivo());
    EXPECT_TRUE(fluxo.Coletar());
    EXPECT_TRUE(tela.status.contains(QStringLiteral("Dados coletados com sucesso!")));
    EXPECT_TRUE(tela.status.contains(QStringLiteral("Coletor limpo")));
    EXPECT_TRUE(tela.status.contains(QStringLiteral("Encontrei veiculo: 00000045  TRATOR 45")));
    EXPECT_EQ(tela.avisos, QStringList{QStringLiteral("Coleta concluída")});
    EXPECT_EQ(coletas(1), 1);
    // The number erased has to equal the number of records loaded, so a partial erase would fail
    // here.
    EXPECT_TRUE(sim.eventos().contains(QStringLiteral("RST 4 registros apagados")));
    EXPECT_FALSE(QFile::exists(fluxo.arquivoPendente()));
    EXPECT_EQ(fluxo.CodigoColetor, QStringLiteral("000123"));
}

TEST_F(Fluxo, ColetaPendenteEImportadaAntesDeFalarComOTerminal)
{
    registrarColetor(1);
    QFile pendente(fluxo.arquivoPendente());
    ASSERT_TRUE(pendente.open(QIODevice::WriteOnly));
    // Same moment and terminal code as in Registros, but already in the layout of a collected
    // file: 20260302063000 is 02/03/2026 06:30:00, and each line ends with the code 000123.
    pendente.write(" 20260302063000 31 A0000000000003 000123\r\n 20260302063000 31 B0000000012000 000123\r\n");
    pendente.close();
    Simulador sim({QStringLiteral("--registros"), descrever(Registros)});
    mapearPorta(Porta, sim.dispositivo());

    // False although the import worked, as the count of 1 below shows: this call dealt with the
    // pending file and did not collect from the terminal. The user has to start the action again
    // for that.
    EXPECT_FALSE(fluxo.Coletar());
    EXPECT_EQ(
        tela.avisos,
        (QStringList{QStringLiteral("Existe uma coleta para ser importada. Clique em OK para importar agora"), QStringLiteral("Coleta concluída")}));
    EXPECT_EQ(coletas(1), 1);
    EXPECT_FALSE(sim.eventos().contains(QStringLiteral("QTV"))) << "nothing is collected while a file is pending";
}

TEST_F(Fluxo, TerminalVazioNaoEApagado)
{
    Simulador sim({});
    mapearPorta(Porta, sim.dispositivo());
    // An empty terminal counts as success, with no notice and no import.
    EXPECT_TRUE(fluxo.Coletar());
    // Compares everything from the success line to the end, so an extra line such as "Coletor
    // limpo" would fail the test, while the lines before it are free to vary.
    EXPECT_EQ(tela.status.mid(tela.status.indexOf(QStringLiteral("Dados coletados com sucesso!"))),
              (QStringList{QStringLiteral("Dados coletados com sucesso!"), MensagemColetorVazio, QString()}));
    EXPECT_TRUE(tela.avisos.isEmpty());
    // The events are joined into one string because contains on a list matches whole entries only.
    // Here RST must not appear at all, whatever text follows it.
    EXPECT_FALSE(sim.eventos().join(QLatin1Char('|')).contains(QStringLiteral("RST")));
}

TEST_F(Fluxo, CodigoDeColetorNaoNumericoApagaOArquivoENaoOTerminal)
{
    Simulador sim({QStringLiteral("--registros"), descrever(Registros), QStringLiteral("--terminal"), QStringLiteral("00A123")});
    mapearPorta(Porta, sim.dispositivo());
    EXPECT_FALSE(fluxo.Coletar());
    EXPECT_EQ(tela.avisos, QStringList{QStringLiteral("Codigo do relógio inválido. \nCódigo lido: \"00A123\"\nFavor verificar")});
    // With the file gone, the next action finds nothing pending and does not try to import a
    // collection whose terminal code cannot be used.
    EXPECT_FALSE(QFile::exists(fluxo.arquivoPendente()));
    EXPECT_FALSE(sim.eventos().join(QLatin1Char('|')).contains(QStringLiteral("RST")));
    EXPECT_EQ(coletas(1), 0);
}

TEST_F(Fluxo, ColetorDeOutraUnidadeColetarRecusaApagarImporta)
{
    registrarColetor(2);
    Simulador sim({QStringLiteral("--registros"), descrever(Registros)});
    mapearPorta(Porta, sim.dispositivo());
    EXPECT_FALSE(fluxo.Coletar());
    EXPECT_EQ(tela.avisos, QStringList{QStringLiteral("Coletor não pertence a unidade. Favor verificar. \nCódigo do relógio: \"000123\"")});
    // The refusal must leave the records in the terminal, because Apagar below collects the same
    // four from the same simulator.
    EXPECT_FALSE(sim.eventos().join(QLatin1Char('|')).contains(QStringLiteral("RST")));
    EXPECT_EQ(coletas(1), 0);

    tela.avisos.clear();
    // Apagar accepts the terminal that Coletar has just refused: it imports the records under the
    // session's unit, not the collector's, and then erases them.
    EXPECT_TRUE(fluxo.Apagar());
    EXPECT_EQ(tela.avisos, QStringList{QStringLiteral("Coleta concluída")});
    EXPECT_EQ(coletas(1), 1) << "imported into the current unit";
    EXPECT_TRUE(sim.eventos().contains(QStringLiteral("RST 4 registros apagados")));
}

// A database that cannot take the import: the collected file goes, and the
// terminal keeps its records for when it can.
TEST_F(Fluxo, SemComoImportarOTerminalNaoEApagado)
{
    registrarColetor(1);
    // Without this index the action ends as ImportacaoIndisponivel. The checks below require that
    // outcome to be reached before any erase command is sent.
    conexao.executarForaDeTransacao(QStringLiteral("drop index %1 on tbcoletaarquivo").arg(ChaveDosArquivos));
    Simulador sim({QStringLiteral("--registros"), descrever(Registros)});
    mapearPorta(Porta, sim.dispositivo());
    EXPECT_FALSE(fluxo.Coletar());
    EXPECT_EQ(fluxo.fimDaColeta, FimDaColeta::ImportacaoIndisponivel);
    EXPECT_EQ(tela.erros, QStringList{mensagemSemGuardaDosArquivos(conexao)});
    EXPECT_FALSE(sim.eventos().join(QLatin1Char('|')).contains(QStringLiteral("RST")));
    EXPECT_FALSE(QFile::exists(fluxo.arquivoPendente()));
    EXPECT_EQ(coletas(1), 0);

    // A file given to import is left where it is.
    const QString dado = gravarArquivo(pasta.path(), QStringLiteral("dado.txt"), " 20260302063000 31 A0000000000003 000123\r\n");
    EXPECT_FALSE(fluxo.Importar(dado));
    EXPECT_EQ(fluxo.fimDaColeta, FimDaColeta::ImportacaoIndisponivel);
    EXPECT_TRUE(QFile::exists(dado));
}

// Another run holds the port: this one says so in the status and waits.
TEST_F(Fluxo, PortaDeOutraExecucaoEsperaEDiz)
{
    registrarColetor(1);
    Simulador sim({QStringLiteral("--registros"), descrever(Registros)});
    mapearPorta(Porta, sim.dispositivo());
    std::optional<TravaDaPorta> outra;
    // Takes the lock on the same device and port before the action starts, with callbacks that do
    // nothing. The optional lets the pause hook release it early.
    outra.emplace(
        terminal.dispositivo(Porta), Porta, [] {}, [](int) {});
    // Everything runs in one thread, so the lock can only be released from inside the workflow's
    // own pause. The first pause frees it and Coletar goes on; a later reset of the empty optional
    // does nothing.
    tela.esperando = [&] { outra.reset(); };
    EXPECT_TRUE(fluxo.Coletar());
    EXPECT_EQ(tela.status.value(0), mensagemAguardandoPorta(Porta));
    EXPECT_EQ(coletas(1), 1);
}

// The backup cannot be made after the erase: nothing is imported, the
// message names where the collection waits, and the next action imports it.
TEST_F(Fluxo, SemCopiaDeSegurancaAColetaFicaPendenteEOAvisoDizOnde)
{
    registrarColetor(1);
    // An ordinary file takes the name coleta, so no folder of that name can be created and the
    // backup fails. Removing it further down lets the second attempt succeed.
    const QString bloqueio = gravarArquivo(pasta.path(), QStringLiteral("coleta"), "não é uma pasta");
    Simulador sim({QStringLiteral("--registros"), descrever(Registros)});
    mapearPorta(Porta, sim.dispositivo());
    EXPECT_FALSE(fluxo.Coletar());
    EXPECT_EQ(fluxo.fimDaColeta, FimDaColeta::FalhaImportacao);
    // A fatal check, since the line after next reads erros[0], which must not happen on an empty
    // list.
    ASSERT_EQ(tela.erros.size(), 1);
    ASSERT_FALSE(fluxo.arquivoDeixado.isEmpty());
    EXPECT_TRUE(tela.erros[0].contains(QStringLiteral("O arquivo não foi importado e continua em: ") + fluxo.arquivoDeixado))
        << tela.erros[0].toStdString();
    EXPECT_TRUE(lerArquivo(fluxo.arquivoDeixado).contains(" 000123"));
    EXPECT_EQ(coletas(1), 0);

    // Copied before the second run, so the last check looks at the path of the first failure
    // whatever arquivoDeixado holds by then.
    const QString deixado = fluxo.arquivoDeixado;
    QFile::remove(bloqueio);
    tela.avisos.clear();
    EXPECT_FALSE(fluxo.Coletar()) << "the pending collection goes first";
    EXPECT_EQ(
        tela.avisos,
        (QStringList{QStringLiteral("Existe uma coleta para ser importada. Clique em OK para importar agora"), QStringLiteral("Coleta concluída")}));
    EXPECT_EQ(coletas(1), 1);
    EXPECT_FALSE(QFile::exists(deixado));
}

TEST_F(Fluxo, DataHoraSemNadaConectadoEPortaAusente)
{
    {
        // Here the port opens but nothing answers, which gives the list of possible causes. After
        // the block the port is mapped to a path that does not exist, so opening fails and the
        // status ends with a different message.
        Simulador mudo({QStringLiteral("--silencioso")});
        mapearPorta(Porta, mudo.dispositivo());
        EXPECT_FALSE(fluxo.DataHora());
        const QStringList lista = {QStringLiteral("O relógio não está respondendo. Possíveis erros: "),
                                   QString(),
                                   QStringLiteral("- relógio desligado"),
                                   QStringLiteral("- cabo não conectado"),
                                   QStringLiteral("- mau contato no conector do relógio"),
                                   QStringLiteral("- bateria do relógio com carga baixa"),
                                   QStringLiteral("- porta de comunicação não está funcional")};
        // The expected list has seven lines, so only the last seven of the status are compared.
        EXPECT_EQ(tela.status.mid(tela.status.size() - 7), lista);
    }
    mapearPorta(Porta, pasta.filePath(QStringLiteral("sem-porta")));
    EXPECT_FALSE(fluxo.DataHora());
    EXPECT_EQ(tela.status.last(), MensagemPortaNaoAbriu);
    EXPECT_FALSE(fluxo.Coletar());
    EXPECT_EQ(tela.status.last(), MensagemPortaNaoAbriu);
}

TEST_F(Fluxo, DataHoraAcertaORelogio)
{
    Simulador sim({});
    mapearPorta(Porta, sim.dispositivo());
    EXPECT_TRUE(fluxo.DataHora());
    EXPECT_EQ(tela.status.last(), QStringLiteral("Envio de data/hora realizado com sucesso!"));
}

} // namespace

int main(int argc, char** argv)
{
    // Has to exist before the tests run, because Qt needs an application object to load its SQL
    // drivers. It also keeps a reference to argc, so it stays alive until the tests return.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
