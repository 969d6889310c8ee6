// quarvo-cli as a script runs it: arguments, the secret on standard input,
// the exit code and the messages.
#include "tests/core/query_rows.h"
#include "tests/core/test_database.h"
#include "tests/test_files.h"

#include "tests/mail/smtp_server.h"
#include "tests/report/pdf_reading.h"

#include "core/config/system_ini.h"
#include "core/mail/mail_settings.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <QProcess>
#include <QTemporaryDir>

using namespace quarvo;

namespace {

// What one finished run left behind. The two output streams stay apart so that a test can tell
// which of them a message went to. executar fills the struct by position, so the order of the
// fields matters.
struct Execucao {
    int codigo;
    QString saida;
    QString erros;
};

// Runs quarvo-cli once as a new process and blocks until it ends. Nothing stays in memory between
// two calls: what a later run sees of an earlier one comes from the folder, the ini files, the
// database or the terminal.
Execucao executar(const QStringList& argumentos, const QByteArray& entrada)
{
    QProcess cli;
    // As a scheduled job runs it: no display at all.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // The variables of the session running the tests are removed, so a command that needs a
    // display, such as one drawing a PDF, cannot lean on the developer's desktop or on a platform
    // chosen for the test program.
    for (const char* variavel : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        ambiente.remove(QString::fromLatin1(variavel));
    cli.setProcessEnvironment(ambiente);
    cli.start(QStringLiteral(QUARVO_CLI), argumentos);
    // The whole input goes in at once. Commands that ask for two secrets take them as two lines,
    // the signing-in password first.
    cli.write(entrada);
    // Closing the channel gives the program an end of file after the last line, so a command that
    // reads more than the test supplied gets an end instead of waiting for the timeout.
    cli.closeWriteChannel();
    // The limit is in milliseconds, one minute a run. ADD_FAILURE marks the test as failed but
    // does not return, so the caller's own expectations still run afterwards and may add further
    // failures.
    if (!cli.waitForFinished(60000))
        ADD_FAILURE() << "quarvo-cli did not finish";
    // The child inherits the locale of the test process, so decoding with the local encoding lets
    // the accented Portuguese messages compare equal to the literals in the tests.
    return {cli.exitCode(), QString::fromLocal8Bit(cli.readAllStandardOutput()), QString::fromLocal8Bit(cli.readAllStandardError())};
}

// Arguments that point the given folder at the given database on the test server. The password is
// deliberately absent: the caller passes it on standard input, which is how a test can try a wrong
// one with the same arguments.
QStringList configurar(const QString& pasta, const QString& banco)
{
    const ParametrosConexao s = servidorDeTeste();
    return {QStringLiteral("--pasta"),
            pasta,
            QStringLiteral("configurar"),
            QStringLiteral("--host"),
            s.host,
            QStringLiteral("--porta"),
            QString::number(s.porta),
            QStringLiteral("--banco"),
            banco,
            QStringLiteral("--tipo"),
            QStringLiteral("mysql"),
            QStringLiteral("--usuario"),
            s.usuario};
}

// quarvo-cli configured on a fresh database, and a connection of the test's
// own for fixtures and checks.
class QuarvoCliNoBanco : public ::testing::Test {
protected:
    // Runs before each test of the fixture. The command is itself the set-up, so these tests also
    // depend on configurar working.
    void SetUp() override
    {
        // A fatal failure here makes Google Test skip the test body, which would otherwise fail at
        // each statement. The connection is opened only afterwards, because the fixtures insert
        // into the tables this run leaves behind.
        ASSERT_EQ(executar(configurar(pasta.path(), banco.nome()), servidorDeTeste().senha.toUtf8() + "\n").codigo, 0);
        conexao.abrir(banco.parametros());
    }

    // A command run as the administrator of the folder's database.
    QStringList comoAdministrador(const QStringList& comando) const
    {
        // The global options come before the command. The caller must still give the
        // administrator's password as the first line of the input, even for commands that are
        // expected to fail later.
        return QStringList{QStringLiteral("--pasta"), pasta.path(), QStringLiteral("--login"), QStringLiteral("ADMINISTRADOR")} + comando;
    }

    // Members are destroyed in reverse order: first the connection, then the folder, then the
    // database object. Keep the database declared first, so that it outlives the connection that
    // uses it.
    BancoDeTeste banco;
    QTemporaryDir pasta;
    // The connection has its own name and belongs to the test process. What it reads was therefore
    // really stored by the other process, not just pending in it.
    Conexao conexao{QStringLiteral("cadastros")};
};

// Checks a successful configuration from both ends: the keys written in the folder and the schema
// found in the database.
TEST(QuarvoCli, ConfigurarCriaOBancoEGravaAsChaves)
{
    BancoDeTeste banco;
    QTemporaryDir pasta;
    const Execucao r = executar(configurar(pasta.path(), banco.nome()), servidorDeTeste().senha.toUtf8() + "\n");
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_TRUE(r.saida.contains(banco.nome()));
    // The file is read back through the program's own reader, so the comparison covers the whole
    // round trip of the password rather than the form in which it is stored.
    const ConfiguracaoBanco lida = lerConfiguracaoBanco(abrirSistemaIni(pasta.path()));
    EXPECT_EQ(lida.banco, banco.nome());
    EXPECT_EQ(lida.senha, servidorDeTeste().senha);
    Conexao conexao(QStringLiteral("verificar"));
    conexao.abrir(banco.parametros());
    // The version row shows that the tables were created and filled, not merely that an empty
    // database exists.
    QSqlQuery q = conexao.executar(QStringLiteral("select idversao from tbversao"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}

// A refused password must give a readable reason followed by the server's detail, and must leave
// the folder without a configuration file.
TEST(QuarvoCli, FalhaDizPorQueENaoGravaNada)
{
    BancoDeTeste banco;
    QTemporaryDir pasta;
    const Execucao r = executar(configurar(pasta.path(), banco.nome()), "senha-errada\n");
    EXPECT_NE(r.codigo, 0);
    // startsWith fixes the order: the sentence for the user comes first, and the server's own
    // words follow on the next line after "Detalhes: ". "Access denied" is the MySQL text expected
    // in that second part.
    EXPECT_TRUE(r.erros.startsWith(QStringLiteral("O servidor de banco de dados recusou a conta ou a senha.\nDetalhes: "))) << r.erros.toStdString();
    EXPECT_TRUE(r.erros.contains(QStringLiteral("Access denied"))) << r.erros.toStdString();
    // The path is asked from the same function the program's settings use, so the check follows
    // the file if its name or place changes.
    EXPECT_FALSE(QFile::exists(abrirSistemaIni(pasta.path()).caminho()));

    // Neither a folder nor a password is given: an unknown command has to be refused on the
    // arguments alone. Code 2 is the one the tests below also expect for incomplete arguments.
    const Execucao desconhecido = executar({QStringLiteral("voar")}, {});
    EXPECT_EQ(desconhecido.codigo, 2);
    EXPECT_TRUE(desconhecido.erros.contains(QStringLiteral("Comando desconhecido: voar")));
}

} // namespace

#include "tests/devicelink/simulator.h"

#include <QSettings>

namespace {

// Takes records from a simulated terminal all the way to tbcoleta, then repeats the collection and
// finally tries a wrong password. The steps build on one another, so their order matters.
TEST_F(QuarvoCliNoBanco, ColetarDoSimuladorParaOBanco)
{
    // Terminal 123 must be registered in the unit, or the collection ends with code 10, as
    // ColetarSaiComUmCodigoPorMotivo shows. Map 3 is the one that the A records below refer to.
    executarTodos(conexao,
                  {"insert into tbcoletor (idcoletor, descricao, idunidade) values (123, 'RELOGIO', 1)",
                   "insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (3, 'INICIO', 'IT', 1)",
                   "insert into tbmapaaponta (idmapa, ordem, origemcoletor, mensagem, origemdados, idunidade) values "
                   "(3, 1, 'C', 'KM', 2, 1)"});
    // Four terminal records make two stored rows: each A line carries the map, 3, and the B line
    // of the same minute carries its answer, 12000 in the morning and 12210 in the evening.
    const QString registros = gravarArquivo(pasta.path(), QStringLiteral("registros.txt"),
                                            "terminal 000123\n02/03/2026 06:30 A 00000003\n02/03/2026 06:30 B 00012000\n"
                                            "02/03/2026 18:00 A 00000003\n02/03/2026 18:00 B 00012210\n");
    Simulador sim({QStringLiteral("--registros"), registros});
    // The library maps ports in the vantilink.ini beside quarvo-cli.
    {
        // This ini lies beside the executable, not in the temporary folder, so it is shared by the
        // tests and outlives them. Each test must write its own port entry before running a
        // command. The inner block matters too: QSettings writes the file at the latest when
        // destroyed, which has to happen before quarvo-cli starts and reads it.
        QSettings ini(QFileInfo(QStringLiteral(QUARVO_CLI)).dir().filePath(QStringLiteral("vantilink.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("PORTAS/COM19"), sim.dispositivo());
    }

    const Execucao r = executar(comoAdministrador({QStringLiteral("coletar"), QStringLiteral("--porta"), QStringLiteral("19")}), "BORLAVEX\n");
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    // The counts are of different things: 4 records came from the terminal, and they were joined
    // into 2 entries in the database.
    for (const char* linha : {"Relogio respondeu. Recebendo informacoes", "Registros coletados: 4", "Dados coletados com sucesso!", "Coletor limpo",
                              "Coleta concluída", "Apontamentos gravados: 2"})
        EXPECT_TRUE(r.saida.contains(QString::fromUtf8(linha))) << linha << "\n" << r.saida.toStdString();
    // The simulator's own log confirms the erase, independently of what the program printed. All 4
    // raw records go, not the 2 joined entries.
    EXPECT_TRUE(sim.eventos().contains(QStringLiteral("RST 4 registros apagados")));
    // Ordering by idcoleta puts both values into one string in the order they were stored. With no
    // matching rows the query still returns one row holding null, which reads as an empty string
    // and fails the comparison.
    QSqlQuery q =
        conexao.executar(QStringLiteral("select group_concat(hodometro order by idcoleta) from tbcoleta where idunidade = 1 and idcoletor = 123"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("12000,12210"));

    // The same records collected again (a terminal whose erase was lost):
    // the file is known, nothing is stored twice, and the collection is done.
    Simulador outraVez({QStringLiteral("--registros"), registros});
    {
        // The second simulator has a device path of its own, so COM19 must be pointed at it again,
        // and the first path is overwritten.
        QSettings ini(QFileInfo(QStringLiteral(QUARVO_CLI)).dir().filePath(QStringLiteral("vantilink.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("PORTAS/COM19"), outraVez.dispositivo());
    }
    // A known file is a success here, while importar ends with 6 for one. The code 0 tells a
    // scheduled job that the collection is finished.
    const Execucao deNovo = executar(comoAdministrador({QStringLiteral("coletar"), QStringLiteral("--porta"), QStringLiteral("19")}), "BORLAVEX\n");
    EXPECT_EQ(deNovo.codigo, 0) << deNovo.saida.toStdString();
    EXPECT_TRUE(deNovo.saida.contains(QStringLiteral("Este arquivo já foi importado em "))) << deNovo.saida.toStdString();
    QSqlQuery contagem = conexao.executar(QStringLiteral("select count(*) from tbcoleta"));
    ASSERT_TRUE(contagem.next());
    // Still the two rows of the first collection: had the repeat been stored, there would be four.
    EXPECT_EQ(contagem.value(0).toInt(), 2);

    // The terminal is still attached, so the only thing wrong is the password.
    const Execucao errada = executar(comoAdministrador({QStringLiteral("datahora"), QStringLiteral("--porta"), QStringLiteral("19")}), "errada\n");
    EXPECT_NE(errada.codigo, 0);
    EXPECT_TRUE(errada.erros.contains(QStringLiteral("Senha inválida")));
}

} // namespace

namespace {

// Each way a collection can fail has its own exit code, so that a script can react without reading
// messages. In each case the database stays empty, and where a terminal answered, it keeps its
// records.
TEST_F(QuarvoCliNoBanco, ColetarSaiComUmCodigoPorMotivo)
{
    const QString registros =
        gravarArquivo(pasta.path(), QStringLiteral("registros.txt"), "terminal 000123\n02/03/2026 06:30 A 00000003\n02/03/2026 06:30 B 00012000\n");
    const QString iniDaBiblioteca = QFileInfo(QStringLiteral(QUARVO_CLI)).dir().filePath(QStringLiteral("vantilink.ini"));
    // Points COM19 at the device and collects. The settings object lives in an inner block so that
    // the entry is on disk before the process starts.
    const auto coletar = [&](const QString& dispositivo) {
        {
            QSettings ini(iniDaBiblioteca, QSettings::IniFormat);
            ini.setValue(QStringLiteral("PORTAS/COM19"), dispositivo);
        }
        return executar(comoAdministrador({QStringLiteral("coletar"), QStringLiteral("--porta"), QStringLiteral("19")}), "BORLAVEX\n");
    };
    {
        // The records are the same in both simulators; only the damaged transfer differs. It is
        // reported with 9, and the erase must not follow, since the terminal then holds the only
        // good copy.
        Simulador corrompido({QStringLiteral("--registros"), registros, QStringLiteral("--corromper"), QStringLiteral("20")});
        const Execucao r = coletar(corrompido.dispositivo());
        EXPECT_EQ(r.codigo, 9) << r.saida.toStdString();
        EXPECT_FALSE(corrompido.eventos().join(QLatin1Char('\n')).contains(QStringLiteral("apagados"))) << "the records stay on the terminal";
    }
    {
        // Collector 123 is not registered in the unit.
        Simulador sim({QStringLiteral("--registros"), registros});
        // Here the transfer itself works, but the data cannot be stored, so the code is 10 instead
        // of 9. The erase has to wait for the import, not just for the reception.
        const Execucao r = coletar(sim.dispositivo());
        EXPECT_EQ(r.codigo, 10) << r.saida.toStdString();
        EXPECT_FALSE(sim.eventos().join(QLatin1Char('\n')).contains(QStringLiteral("apagados")));
    }
    // A path that does not exist stands for a port that cannot be opened. The program never
    // reaches a terminal, hence a third code, 8.
    EXPECT_EQ(coletar(pasta.filePath(QStringLiteral("nao-existe"))).codigo, 8);
    // One check after all three runs: none of them may have left a partial import.
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select count(*) from tbcoleta")), QStringList{QStringLiteral("0")});
    const Execucao ajuda = executar({QStringLiteral("--help")}, {});
    EXPECT_TRUE(ajuda.saida.contains(QStringLiteral("9 erro na recepção"))) << ajuda.saida.toStdString();
}

// A collection left pending in the folder goes in before the file the user named. The user must be
// told which of the two was imported, since only one enters per run.
TEST_F(QuarvoCliNoBanco, ImportarComColetaPendenteDizQualArquivoEntrou)
{
    executarTodos(conexao,
                  {"insert into tbcoletor (idcoletor, descricao, idunidade) values (123, 'RELOGIO', 1)",
                   "insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (3, 'INICIO', 'IT', 1)",
                   "insert into tbmapaaponta (idmapa, ordem, origemcoletor, mensagem, origemdados, idunidade) values "
                   "(3, 1, 'C', 'KM', 2, 1)"});
    // The name COLETA.txt in the program folder is what marks this file as pending. Its odometer,
    // 12000, differs from the 13000 in the named file, so the rows show which file was read.
    gravarArquivo(pasta.path(), QStringLiteral("COLETA.txt"),
                  " 20260302063000 31 A0000000000003 000123\r\n 20260302063000 31 B0000000012000 000123\r\n");
    const QString dado = gravarArquivo(pasta.path(), QStringLiteral("outro.txt"),
                                       " 20260303063000 31 A0000000000003 000123\r\n 20260303063000 31 B0000000013000 000123\r\n");
    // Code 5 means that something was imported, but not the file asked for. A script can simply
    // repeat the same command.
    Execucao r = executar(comoAdministrador({QStringLiteral("importar"), dado}), "BORLAVEX\n");
    EXPECT_EQ(r.codigo, 5) << r.erros.toStdString();
    EXPECT_TRUE(r.erros.contains(QStringLiteral("Foi importada a coleta pendente"))) << r.erros.toStdString();
    EXPECT_TRUE(r.erros.contains(dado + QStringLiteral(" não foi importado"))) << r.erros.toStdString();
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select hodometro from tbcoleta order by idcoleta")), QStringList{QStringLiteral("12000")});
    // The pending file no longer stands in the way, so the same command now reaches the named file
    // and ends with 0. The rows are 12000 and then 13000, with nothing imported twice.
    r = executar(comoAdministrador({QStringLiteral("importar"), dado}), "BORLAVEX\n");
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select hodometro from tbcoleta order by idcoleta")),
              (QStringList{QStringLiteral("12000"), QStringLiteral("13000")}));
}

// A NUL inside the terminal code must not cut the error message short, or the user would see a
// plausible code instead of the damaged one.
TEST_F(QuarvoCliNoBanco, MensagemComNulDoArquivoSaiInteira)
{
    // The literal is split after \0 because "\0123" in one piece would be read as the octal escape
    // \012 followed by 3. The length is given because the constructor would otherwise stop at the
    // first NUL.
    const QString dado = gravarArquivo(pasta.path(), QStringLiteral("nul.txt"),
                                       QByteArray(" 20260302063000 31 A0000000000003 00\0"
                                                  "123\r\n",
                                                  43));
    const Execucao r = executar(comoAdministrador({QStringLiteral("importar"), dado}), "BORLAVEX\n");
    EXPECT_NE(r.codigo, 0);
    // Both streams are joined, since this test cares about the text reaching the user and not
    // about which stream carries it.
    const QString mensagens = r.saida + r.erros;
    // A NUL makes the code invalid; the message shows it whole.
    EXPECT_TRUE(mensagens.contains(QStringLiteral("Codigo do relógio inválido"))) << mensagens.toStdString();
    // The doubled backslash expects two visible characters, a backslash and a zero, in place of
    // the raw NUL. The whole code read, 00, NUL, 123, can then be seen.
    EXPECT_TRUE(mensagens.contains(QStringLiteral("Código lido: \"00\\0123\""))) << mensagens.toStdString();
}

// Repeats are caught at two levels: a file with known content is refused with 6, and with --forcar
// the file is read but its known entries are skipped.
TEST_F(QuarvoCliNoBanco, ImportarDeNovoSai6EForcarImportaSemDobrar)
{
    executarTodos(conexao, {"insert into tbcoletor (idcoletor, descricao, idunidade) values (123, 'RELOGIO', 1)"});
    const QByteArray conteudo = " 20260303063000 31 A0000000000003 000123\r\n 20260303063000 31 B0000000013000 000123\r\n";
    // The A and B lines share one timestamp and form a single entry, which is why the counts below
    // are 1.
    const QString dado = gravarArquivo(pasta.path(), QStringLiteral("dia.txt"), conteudo);
    EXPECT_EQ(executar(comoAdministrador({QStringLiteral("importar"), dado}), "BORLAVEX\n").codigo, 0);
    // The file is written again before each run with the same bytes, so that the run finds it
    // whatever the previous import did with it.
    gravarArquivo(pasta.path(), QStringLiteral("dia.txt"), conteudo);
    Execucao r = executar(comoAdministrador({QStringLiteral("importar"), dado}), "BORLAVEX\n");
    EXPECT_EQ(r.codigo, 6) << r.erros.toStdString();
    EXPECT_TRUE(r.saida.contains(QStringLiteral("Este arquivo já foi importado em "))) << r.saida.toStdString();
    gravarArquivo(pasta.path(), QStringLiteral("dia.txt"), conteudo);
    // --forcar passes the check on the file only. The entry is still recognised as imported, so
    // the run succeeds while tbcoleta keeps its single row.
    r = executar(comoAdministrador({QStringLiteral("importar"), dado, QStringLiteral("--forcar")}), "BORLAVEX\n");
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_TRUE(r.saida.contains(QStringLiteral("Apontamentos já importados: 1"))) << r.saida.toStdString();
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select count(*) from tbcoleta")), QStringList{QStringLiteral("1")});
}

// The findings and the totals are compared as one exact text, so a changed word, an extra line or
// a different order fails the test.
TEST_F(QuarvoCliNoBanco, ConsistirOPeriodoImprimeAchadosEResumo)
{
    // The shift of 2 March has a start and an end. The start at 23:59 on 31 March is followed by
    // another start on 1 April, so it has no end. The late hour also shows that the last day of
    // the period counts in full.
    executarTodos(conexao,
                  {"insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (1, 'INICIO', 'IT', 1), (2, 'FIM', 'FT', 1)",
                   "insert into tbveiculo (idveiculo, formapropriedade, idunidade) values ('V1', 'EP', 1)",
                   "insert into tbcoleta (idmapa, tipocoleta, idveiculo, datahora, hodometro, codarg, idunidade) values "
                   "(1, 'IT', 'V1', '2026-03-02 06:00', '100', 'DR', 1), (2, 'FT', 'V1', '2026-03-02 18:00', '150', null, 1), "
                   "(1, 'IT', 'V1', '2026-03-31 23:59', '150', 'DR', 1), (1, 'IT', 'V1', '2026-04-01 06:00', '150', 'DR', 1)"});
    // The database numbers these rows itself, so the id that the message must show is looked up
    // rather than assumed.
    QSqlQuery q = conexao.executar(QStringLiteral("select idcoleta from tbcoleta where datahora = '2026-03-31 23:59'"));
    ASSERT_TRUE(q.next());
    const int semFim = q.value(0).toInt();
    const Execucao r = executar(comoAdministrador({QStringLiteral("consistir"), QStringLiteral("--de"), QStringLiteral("01/03/2026"),
                                                   QStringLiteral("--ate"), QStringLiteral("31/03/2026")}),
                                "BORLAVEX\n");
    // Three of the four rows fall in March: one with a finding and two without. The April row is
    // not counted, though it takes part in the judgement.
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    // The April shift start is outside the period but still the March one's next shift record.
    EXPECT_EQ(r.saida,
              QStringLiteral("%1: Início de Turno sem Fim de Turno associado\n"
                             "Registros consistidos: 3. Com inconsistência: 1. Sem inconsistência: 2\n"
                             "Fim da consistência de dados.\n")
                  .arg(semFim));
    // The period has no default: without dates the command fails and names the format it wants.
    const Execucao semDatas = executar(comoAdministrador({QStringLiteral("consistir")}), "BORLAVEX\n");
    EXPECT_NE(semDatas.codigo, 0);
    EXPECT_TRUE(semDatas.erros.contains(QStringLiteral("--de dd/mm/aaaa")));
}

} // namespace

namespace {

// The export is all or nothing. The first run has one good and one bad entry and must leave
// nothing behind; the second, with the entry corrected, exports both.
TEST_F(QuarvoCliNoBanco, ExportarSapImprimeCadaLinhaEFalhaQuandoDesfeita)
{
    // The export kinds are granted to the user rows first, because the test needs both production
    // and fuel entries to be exported. Entry 2 closes the shift opened by entry 1, and the fuel
    // entry 3 has the quantity '12a', which is not a number.
    executarTodos(
        conexao,
        {"update tbusuario set exportaproducao = 'S', exportahoramecanica = 'S', exportaabastecimento = 'S'",
         "insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (1, 'INICIO', 'IT', 1), (2, 'FIM', 'FT', 1), (4, 'AB', 'AB', 1)",
         "insert into tbveiculo (idveiculo, nomeveiculo, formapropriedade, idunidade) values ('V1', 'TRATOR', 'EP', 1)",
         "insert into tbcompartimento (idcompartimento, nomecompartimento, idunidade, capacidade) values (1, 'TANQUE', 1, '')",
         "insert into tbcoleta (idcoleta, idmapa, idveiculo, datahora, hodometro, quantidade, codarg, idit, consistenciaok, idcompartimento, "
         "aprovado, idunidade) values (1, 1, 'V1', '2026-03-02 06:00', '100', null, 'DR', null, 'S', null, 'N', 1), "
         "(2, 2, 'V1', '2026-03-02 18:00', '150', '7', null, 1, 'S', null, 'N', 1), "
         "(3, 4, 'V1', '2026-03-02 19:00', null, '12a', null, null, null, 1, 'N', 1)"});
    // The same arguments serve both runs, so the only difference between failure and success is
    // the corrected row.
    const QStringList argumentos = comoAdministrador({QStringLiteral("exportar-sap"), QStringLiteral("--de"), QStringLiteral("02/03/2026"),
                                                      QStringLiteral("--ate"), QStringLiteral("02/03/2026")});

    const Execucao desfeita = executar(argumentos, "BORLAVEX\n");
    EXPECT_EQ(desfeita.codigo, 1);
    // Processing goes on after a good line and reports each entry under its id. "OK" says only
    // that the entry itself was accepted; the final outcome is known from the exit code and from
    // the message on the error stream.
    EXPECT_EQ(desfeita.saida,
              QStringLiteral("Dados prontos para serem exportados!\n"
                             "Produção 2: OK\n"
                             "Abastecimento 3: Falha ao inserir abastecimento. Mensagem: '12a' não é um valor inteiro válido\n"));
    EXPECT_EQ(desfeita.erros, QStringLiteral("Exportação não foi concluída, pois existem apontamentos com falha. Favor verificar.\n"));
    // Production 2 was reported as OK, yet its row must be gone, which proves that the failure of
    // entry 3 undid the whole export.
    QSqlQuery q = conexao.executar(QStringLiteral("select count(*) from tbhproducao"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);

    conexao.executarDireto(QStringLiteral("update tbcoleta set quantidade = '12' where idcoleta = 3"));
    // Production 2 appears again, so the undone run did not leave it marked as exported. The total
    // is now 2: one production entry and one fuel entry.
    const Execucao concluida = executar(argumentos, "BORLAVEX\n");
    EXPECT_EQ(concluida.codigo, 0) << concluida.erros.toStdString();
    EXPECT_EQ(concluida.saida,
              QStringLiteral("Dados prontos para serem exportados!\n"
                             "Produção 2: OK\n"
                             "Abastecimento 3: OK\n"
                             "Registros exportados: 2\n"
                             "Exportação concluída sem erros!\n"));
}

// A report is drawn without any display, since executar removes the display variables before
// starting the program.
TEST_F(QuarvoCliNoBanco, RelatorioEmPdfSemDisplay)
{
    // The rows are inserted with code 7 before code 3, so a PDF that shows COLHEITA before PLANTIO
    // has been sorted and does not follow the insertion order.
    executarTodos(conexao, {"insert into tboperacao (idoperacao, descricao, idunidade) values (7, 'PLANTIO', 1), (3, 'COLHEITA', 1)"});
    const QString pdf = QDir(pasta.path()).filePath(QStringLiteral("operacoes.pdf"));
    const Execucao r =
        executar(comoAdministrador({QStringLiteral("relatorio"), QStringLiteral("operacoes"), QStringLiteral("--saida"), pdf}), "BORLAVEX\n");
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_TRUE(r.saida.contains(QStringLiteral("1 páginas"))) << r.saida.toStdString();
    const QString texto = textoDoPdf(pdf);
    EXPECT_LT(texto.indexOf(QStringLiteral("COLHEITA")), texto.indexOf(QStringLiteral("PLANTIO")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Operação")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Kelvaram Apontamento - Versão: ")));
}

// An empty report has a code of its own, 3, and must not leave a file that a script could take for
// a result.
TEST_F(QuarvoCliNoBanco, RelatorioSemRegistrosNaoGravaESai3)
{
    const QString pdf = QDir(pasta.path()).filePath(QStringLiteral("vazio.pdf"));
    const Execucao r =
        executar(comoAdministrador({QStringLiteral("relatorio"), QStringLiteral("ocorrencias"), QStringLiteral("--saida"), pdf}), "BORLAVEX\n");
    EXPECT_EQ(r.codigo, 3);
    EXPECT_TRUE(r.erros.trimmed().endsWith(QStringLiteral("Não existem registros para serem exibidos"))) << r.erros.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

// Two incomplete requests get the same answer, code 2 and the list of report names: one asks for
// an unknown report, the other for a known report without saying where it should go.
TEST_F(QuarvoCliNoBanco, RelatorioDesconhecidoMostraOsNomes)
{
    for (const QStringList& argumentos :
         {QStringList{QStringLiteral("relatorio"), QStringLiteral("nenhum"), QStringLiteral("--saida"), QStringLiteral("x.pdf")},
          QStringList{QStringLiteral("relatorio"), QStringLiteral("mapas")}}) {
        const Execucao r = executar(comoAdministrador(argumentos), "BORLAVEX\n");
        EXPECT_EQ(r.codigo, 2);
        EXPECT_TRUE(r.erros.contains(QStringLiteral("apontadores, objetos-de-custo, coletores, operacoes"))) << r.erros.toStdString();
    }
    // The help text is checked as well, because scripts rely on the names and codes it documents.
    const Execucao ajuda = executar({QStringLiteral("--help")}, {});
    EXPECT_TRUE(ajuda.saida.contains(QStringLiteral("tipos-de-oleo, ocorrencias, veiculos, mapas")));
    EXPECT_TRUE(ajuda.saida.contains(QStringLiteral("3 relatório sem registros")));
}

// The same command runs twice, first without mail settings and then with them, so the settings
// file alone explains the change from failure to success.
TEST_F(QuarvoCliNoBanco, RelatorioPorEmailComOSenderConfigurado)
{
    executarTodos(conexao, {"insert into tbapontador (idapontador, nome, tipo, idunidade) values ('P1', 'BRUNO', 'APONTADOR', 1)"});
    const QStringList comando = {QStringLiteral("relatorio"), QStringLiteral("apontadores"),
                                 QStringLiteral("--email"),   QStringLiteral("gerente@fazenda.com.br, dono@fazenda.com.br"),
                                 QStringLiteral("--assunto"), QStringLiteral("Apontadores da semana")};
    // The message must name cfgmail.cfg, so that the user knows which settings are missing.
    const Execucao semConfiguracao = executar(comoAdministrador(comando), "BORLAVEX\n");
    EXPECT_EQ(semConfiguracao.codigo, 1);
    EXPECT_TRUE(semConfiguracao.erros.contains(QStringLiteral("cfgmail.cfg"))) << semConfiguracao.erros.toStdString();

    // A mail server local to the test receives the message, so its contents can be examined and
    // nothing is sent to the addresses above.
    ServidorSmtp servidor;
    ConfiguracaoEmail c;
    c.servidor = servidor.endereco();
    c.email = QStringLiteral("escritorio@fazenda.com.br");
    c.nomeAmigavel = QStringLiteral("Escritório");
    gravarCfgMail(pasta.path(), c);
    const Execucao r = executar(comoAdministrador(comando), "BORLAVEX\n");
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    // Fatal on purpose: the lines below read message 1. The two addresses separated by a comma
    // must give one message with two recipients, not two messages.
    ASSERT_EQ(servidor.mensagens(), 1);
    const QJsonObject m = servidor.mensagem(1);
    EXPECT_EQ(m[QStringLiteral("assunto")].toString(), QStringLiteral("Apontadores da semana"));
    EXPECT_EQ(textos(m[QStringLiteral("para")]).size(), 2);
    // "%PDF" is the signature at the start of each PDF file, so the attachment is a real document
    // and not an empty or text part.
    EXPECT_TRUE(servidor.anexo(1, QStringLiteral("relatorio.pdf")).startsWith("%PDF"));
    EXPECT_FALSE(QFile::exists(QDir(pasta.path()).filePath(QStringLiteral("relatorio.pdf")))) << "never in the program folder";
}

// Follows one user from creation to removal. Each step needs the previous ones, and the database
// server's accounts are checked along with the program's own tables.
TEST_F(QuarvoCliNoBanco, UsuarioCriadoPelaLinhaDeComandoComDireitosUnidadeEMenu)
{
    // Server accounts are shared by all databases on the server, so the login borrows the end of
    // the test database's name to avoid meeting the account of another run.
    const QString login = QStringLiteral("cli_") + banco.nome().right(8);
    // The accounts do not vanish with the test database, so they are dropped on leaving the test,
    // even after an early failure. "if exists" covers the normal path, where the last step has
    // already removed them.
    const auto semContas = qScopeGuard([&] {
        for (const char* host : {"%", "localhost"})
            conexao.executarDireto(QStringLiteral("drop user if exists '%1'@'%2'").arg(login, QString::fromLatin1(host)));
    });
    // The first input line signs the administrator in and the second is the new user's password.
    // Its apostrophe checks that the password is quoted properly on its way into the account
    // statements.
    Execucao r = executar(comoAdministrador({QStringLiteral("usuario"), QStringLiteral("criar"), login, QStringLiteral("--nome"),
                                             QStringLiteral("José Campo"), QStringLiteral("--direitos"), QStringLiteral("incluir,alterar"),
                                             QStringLiteral("--exporta"), QStringLiteral("producao,abastecimento")}),
                          "BORLAVEX\nsenha'nova\n");
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    // The six flags are read in the order of the query: include S, change S, delete N, production
    // S, fuel S, machine hours N. What was not listed in the options must be N.
    EXPECT_EQ(linhasDaConsulta(conexao,
                               QStringLiteral("select concat(opincluir, opalterar, opexcluir, exportaproducao, exportaabastecimento, "
                                              "exportahoramecanica) from tbusuario where login = '%1'")
                                   .arg(login)),
              QStringList{QStringLiteral("SSNSSN")});
    // One login makes two server accounts, one for any host and one for localhost. The query sorts
    // them, so the percent sign comes first.
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select host from mysql.user where user = '%1' order by host").arg(login)),
              (QStringList{QStringLiteral("%"), QStringLiteral("localhost")}));

    r = executar(comoAdministrador({QStringLiteral("usuario"), QStringLiteral("unidade"), login, QStringLiteral("--empresa"), QStringLiteral("1"),
                                    QStringLiteral("--unidade"), QStringLiteral("1")}),
                 "BORLAVEX\n");
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    // Only the collection menu is granted. This is what makes the refusal further down meaningful:
    // the user has a menu, but not the one for managing users.
    r = executar(
        comoAdministrador({QStringLiteral("usuario"), QStringLiteral("menu"), login, QStringLiteral("--permitir"), QStringLiteral("acEquipColetar")}),
        "BORLAVEX\n");
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select nomemenu from tbmenu where login = '%1'").arg(login)),
              QStringList{QStringLiteral("acEquipColetar")});

    r = executar(comoAdministrador({QStringLiteral("usuario"), QStringLiteral("listar")}), "BORLAVEX\n");
    EXPECT_TRUE(r.saida.contains(login + QStringLiteral("\tJosé Campo"))) << r.saida.toStdString();

    // The new user signs in and, without the users window's menu, is refused.
    r = executar({QStringLiteral("--pasta"), pasta.path(), QStringLiteral("--login"), login, QStringLiteral("usuario"), QStringLiteral("listar")},
                 "senha'nova\n");
    // Code 15 stands for a missing permission. Reaching it also shows that the user signed in with
    // the password containing the apostrophe.
    EXPECT_EQ(r.codigo, 15);
    EXPECT_TRUE(r.erros.contains(QStringLiteral("não tem permissão para o menu \"Usuários\" (acConfUsuario)"))) << r.erros.toStdString();

    // Again two lines: the administrator's password and then the user's new one. The next run
    // signs in with the new one, where a refusal for lack of permission counts as proof of a good
    // login.
    r = executar(comoAdministrador({QStringLiteral("usuario"), QStringLiteral("senha"), login}), "BORLAVEX\noutra\n");
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    r = executar({QStringLiteral("--pasta"), pasta.path(), QStringLiteral("--login"), login, QStringLiteral("usuario"), QStringLiteral("listar")},
                 "outra\n");
    EXPECT_TRUE(r.erros.contains(QStringLiteral("não tem permissão"))) << "signed in with the new password: " << r.erros.toStdString();

    r = executar(comoAdministrador({QStringLiteral("usuario"), QStringLiteral("excluir"), login}), "BORLAVEX\n");
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    // Removing the user must take away both server accounts, not only the row in tbusuario.
    EXPECT_TRUE(linhasDaConsulta(conexao, QStringLiteral("select host from mysql.user where user = '%1'").arg(login)).isEmpty());
}

// A login with an apostrophe is refused before any statement runs, so no account may appear on the
// server.
TEST_F(QuarvoCliNoBanco, UsuarioComLoginInvalidoNaoRodaNada)
{
    const Execucao r =
        executar(comoAdministrador({QStringLiteral("usuario"), QStringLiteral("criar"), QStringLiteral("o'brien"), QStringLiteral("--nome"),
                                    QStringLiteral("X"), QStringLiteral("--exporta"), QStringLiteral("producao")}),
                 "BORLAVEX\nx\n");
    EXPECT_EQ(r.codigo, 1);
    EXPECT_TRUE(r.erros.contains(QStringLiteral("Login inválido"))) << r.erros.toStdString();
    // The % after the o matches whatever stands between it and "brien", so the query finds the
    // account without having to quote the apostrophe itself.
    EXPECT_TRUE(linhasDaConsulta(conexao, QStringLiteral("select user from mysql.user where user like 'o%brien'")).isEmpty());
    const Execucao ajuda = executar({QStringLiteral("--help")}, {});
    EXPECT_TRUE(ajuda.saida.contains(QStringLiteral("usuario criar LOGIN --nome NOME")));
}

} // namespace

#include "tests/core/review_fixture.h"

namespace {

// One day's records go to a spreadsheet and to two PDF reports, all from the same fixture rows,
// and a report without its required date is refused.
TEST_F(QuarvoCliNoBanco, PlanilhaDoPeriodoComOsIgnoradosEOsRelatoriosDeColeta)
{
    gravarRegistrosDeRevisao(conexao);
    const QString planilha = QDir(pasta.path()).filePath(QStringLiteral("coletas.xlsx"));
    // Both ends of the period are the same day, which must select that whole day and not an empty
    // range.
    const Execucao r = executar(comoAdministrador({QStringLiteral("planilha"), QStringLiteral("--de"), QStringLiteral("02/03/2026"),
                                                   QStringLiteral("--ate"), QStringLiteral("02/03/2026"), QStringLiteral("--saida"), planilha}),
                                "BORLAVEX\n");
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_TRUE(r.saida.contains(QStringLiteral("Arquivo gerado com sucesso! (9 registros em "))) << r.saida.toStdString();
    // A separate Python script reads the workbook, so the file is judged by a reader that shares
    // no code with the program that wrote it.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(LER_XLSX), planilha});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QString lido = QString::fromUtf8(python.readAllStandardOutput());
    // Each row of the reader's output starts on a new line with "row ", so 10 matches mean one row
    // of headings plus the 9 records announced above.
    EXPECT_EQ(lido.count(QStringLiteral("\nrow ")), 10) << "headings and the nine records of the day" << lido.toStdString();
    EXPECT_TRUE(lido.contains(QStringLiteral("02/03/2026 20:00"))) << "the ignored record too";

    const QString dia = QDir(pasta.path()).filePath(QStringLiteral("dia.pdf"));
    const Execucao doDia = executar(comoAdministrador({QStringLiteral("relatorio"), QStringLiteral("coletas-do-dia"), QStringLiteral("--dia"),
                                                       QStringLiteral("02/03/2026"), QStringLiteral("--saida"), dia}),
                                    "BORLAVEX\n");
    EXPECT_EQ(doDia.codigo, 0) << doDia.erros.toStdString();
    EXPECT_TRUE(textoDoPdf(dia).contains(QStringLiteral("COLETOR A")));

    const QString respostas = QDir(pasta.path()).filePath(QStringLiteral("respostas.pdf"));
    const Execucao ocorrencia =
        executar(comoAdministrador({QStringLiteral("relatorio"), QStringLiteral("respostas-ocorrencia"), QStringLiteral("--ocorrencia"),
                                    QStringLiteral("3"), QStringLiteral("--de"), QStringLiteral("01/03/2026"), QStringLiteral("--ate"),
                                    QStringLiteral("02/03/2026"), QStringLiteral("--saida"), respostas}),
                 "BORLAVEX\n");
    EXPECT_EQ(ocorrencia.codigo, 0) << ocorrencia.erros.toStdString();
    EXPECT_TRUE(textoDoPdf(respostas).contains(QStringLiteral("CHUVA?")));

    // This report needs a day, and without one the command ends with 2 and prints the usage,
    // including the options of the other collection report.
    const Execucao semDia =
        executar(comoAdministrador({QStringLiteral("relatorio"), QStringLiteral("coletas-do-dia"), QStringLiteral("--saida"), dia}), "BORLAVEX\n");
    EXPECT_EQ(semDia.codigo, 2);
    EXPECT_TRUE(semDia.erros.contains(QStringLiteral("--ocorrencia N --de"))) << semDia.erros.toStdString();
}

} // namespace

namespace {

// Sends a configuration, then tries the refusals, and at last formats the terminal. One simulator
// serves all steps, so its log and its records carry over from one command to the next.
TEST_F(QuarvoCliNoBanco, EnviarConfiguracaoEFormatarPeloSimulador)
{
    // Collector 123 reaches map 3 through group 4. Collector 124 has no group, so there is nothing
    // that could be sent to it.
    executarTodos(conexao,
                  {"insert into tbgrupomapa (idgrupomapa, descricao, idunidade) values (4, 'FROTA', 1)",
                   "insert into tbcoletor (idcoletor, descricao, idgrupomapa, idunidade) values (123, 'RELOGIO', 4, 1), (124, 'SEM GRUPO', NULL, 1)",
                   "insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (3, 'INICIO', 'IT', 1)",
                   "insert into tbmapaaponta (idmapa, ordem, origemcoletor, mensagem, origemdados, idunidade) values (3, 1, 'C', 'KM', 2, 1)",
                   "insert into tbgrupomapaitens (idgrupomapa, idmapa, idunidade) values (4, 3, 1)"});
    // The simulator stores the configuration it receives in this file, which lets the test examine
    // the bytes that arrived.
    const QString recebida = pasta.filePath(QStringLiteral("configuracao.bin"));
    const QString registros = gravarArquivo(pasta.path(), QStringLiteral("registros.txt"), "terminal 000123\n02/03/2026 06:30 B 00012000\n");
    Simulador sim({QStringLiteral("--registros"), registros, QStringLiteral("--configuracao"), recebida});
    {
        QSettings ini(QFileInfo(QStringLiteral(QUARVO_CLI)).dir().filePath(QStringLiteral("vantilink.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("PORTAS/COM19"), sim.dispositivo());
    }
    const QStringList porta = {QStringLiteral("--porta"), QStringLiteral("19")};

    const Execucao enviada =
        executar(comoAdministrador(QStringList{QStringLiteral("enviar-configuracao"), QStringLiteral("--coletor"), QStringLiteral("123")} + porta),
                 "BORLAVEX\n");
    EXPECT_EQ(enviada.codigo, 0) << enviada.erros.toStdString();
    EXPECT_TRUE(enviada.saida.contains(QStringLiteral("Configurações enviadas com sucesso!"))) << enviada.saida.toStdString();
    // The layout is 10 prompts a map and 9 bytes a prompt. Map 3 is the third, so its first prompt
    // starts at 2 * 10 * 9 = 180. There stand the origin letter C and the text KM filled with
    // spaces to 8 characters.
    EXPECT_EQ(lerArquivo(recebida).mid(2 * 10 * 9, 9), QByteArray("CKM      ")) << "map 3, prompt 1";

    const Execucao semGrupo =
        executar(comoAdministrador(QStringList{QStringLiteral("enviar-configuracao"), QStringLiteral("--coletor"), QStringLiteral("124")} + porta),
                 "BORLAVEX\n");
    EXPECT_EQ(semGrupo.codigo, 1);
    EXPECT_TRUE(semGrupo.erros.contains(QStringLiteral("O coletor não tem grupo de mapas"))) << semGrupo.erros.toStdString();

    // Without --confirmar the command only warns that the action cannot be undone. The log must
    // then show no reset, so the records are still there for the next step.
    const Execucao semConfirmar = executar(comoAdministrador(QStringList{QStringLiteral("formatar")} + porta), "BORLAVEX\n");
    EXPECT_EQ(semConfirmar.codigo, 2);
    EXPECT_TRUE(semConfirmar.erros.contains(QStringLiteral("IRREVERSÍVEL"))) << semConfirmar.erros.toStdString();
    EXPECT_FALSE(sim.eventos().join(u'|').contains(QStringLiteral("RST")));

    const Execucao formatado =
        executar(comoAdministrador(QStringList{QStringLiteral("formatar"), QStringLiteral("--confirmar")} + porta), "BORLAVEX\n");
    EXPECT_EQ(formatado.codigo, 0) << formatado.erros.toStdString();
    EXPECT_TRUE(formatado.saida.contains(QStringLiteral("Coletor formatado com sucesso!"))) << formatado.saida.toStdString();
    EXPECT_TRUE(formatado.saida.contains(QStringLiteral("FORMATA"))) << formatado.saida.toStdString();
    // The single record written at the start is erased only now, which shows that sending a
    // configuration had left it alone.
    EXPECT_TRUE(sim.eventos().contains(QStringLiteral("RST 1 registros apagados")));
    const QByteArray branco = lerArquivo(recebida);
    // 20 maps of 10 prompts of 9 bytes make 1800. The size is a fatal check because the next line
    // cuts a piece out of the middle.
    ASSERT_EQ(branco.size(), 1800);
    // The same position that held the KM prompt now holds a 0 and spaces, so the earlier
    // configuration was really replaced.
    EXPECT_EQ(branco.mid(2 * 10 * 9, 9), QByteArray("0        ")) << "the terminal got the blank configuration";

    // The terminal has no records left, and a second format reports that with 3 instead of plain
    // success.
    const Execucao vazio = executar(comoAdministrador(QStringList{QStringLiteral("formatar"), QStringLiteral("--confirmar")} + porta), "BORLAVEX\n");
    EXPECT_EQ(vazio.codigo, 3) << vazio.erros.toStdString();
}

// A silent terminal and a port that does not open end with the README's
// codes, for every command that talks to the terminal.
TEST_F(QuarvoCliNoBanco, TerminalMudoEPortaQueNaoAbreTemSeusCodigos)
{
    // The silent simulator opens like a working port but does not answer, which separates a
    // terminal that is mute from a port that is missing.
    Simulador mudo({QStringLiteral("--silencioso")});
    {
        QSettings ini(QFileInfo(QStringLiteral(QUARVO_CLI)).dir().filePath(QStringLiteral("vantilink.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("PORTAS/COM21"), mudo.dispositivo());
        ini.setValue(QStringLiteral("PORTAS/COM22"), pasta.filePath(QStringLiteral("nao-existe")));
    }
    // formatar carries --confirmar because without it the command would stop with 2 before
    // touching the port.
    const struct {
        QStringList comando;
    } comandos[] = {{{QStringLiteral("formatar"), QStringLiteral("--confirmar")}}, {{QStringLiteral("datahora")}}, {{QStringLiteral("coletar")}}};
    for (const auto& c : comandos) {
        // Names the command in each failure message, since the expectations are the same lines for
        // all three.
        SCOPED_TRACE(c.comando.first().toStdString());
        const Execucao semResposta =
            executar(comoAdministrador(c.comando + QStringList{QStringLiteral("--porta"), QStringLiteral("21")}), "BORLAVEX\n");
        // 7 means that the port opened and no answer came; 8, below, that the port did not open at
        // all.
        EXPECT_EQ(semResposta.codigo, 7) << semResposta.saida.toStdString() << semResposta.erros.toStdString();
        const Execucao naoAbriu = executar(comoAdministrador(c.comando + QStringList{QStringLiteral("--porta"), QStringLiteral("22")}), "BORLAVEX\n");
        EXPECT_EQ(naoAbriu.codigo, 8) << naoAbriu.saida.toStdString() << naoAbriu.erros.toStdString();
    }
    EXPECT_FALSE(mudo.eventos().join(u'|').contains(QStringLiteral("RST")));
}

} // namespace

#include "core/session.h"
#include "core/users/user_management.h"

namespace {

// Each command against users with different menus: allowed, it runs
// (whatever it then finds); refused, it ends with 15 before anything is
// read or touched. The given collection file stays where it is.
TEST_F(QuarvoCliNoBanco, CadaComandoExigeOMenuDaSuaJanela)
{
    // The users are created by calling the program's own functions from the test, so the session
    // that a login would normally fill has to be built by hand.
    SessaoAtual administrador;
    administrador.Login = QStringLiteral("ADMINISTRADOR");
    administrador.IdEmpresa = 1;
    administrador.IdUnidade = 1;
    administrador.ConexaoMascarada = true; // the accounts are another test's
    // Three levels for the table below: no menu at all, the collection menu only, and the menus
    // for export, for the period and for two reports.
    const struct {
        const char* login;
        QStringList menus;
    } usuarios[] = {
        {"NENHUM", {}},
        {"COLETA", {QStringLiteral("acEquipColetar")}},
        {"SUPERV",
         {QStringLiteral("acRelColetasPeriodo"), QStringLiteral("acEquipExportaSap"), QStringLiteral("acRelColetasdodia"),
          QStringLiteral("acRelCadApontadores")}},
    };
    for (const auto& u : usuarios) {
        Usuario novo;
        novo.login = QString::fromLatin1(u.login);
        novo.idempresa = 1;
        novo.nome = novo.login;
        // All three export kinds are granted to each user, so that for exportar-sap the menu is
        // the only thing that differs between them.
        novo.exportaProducao = novo.exportaAbastecimento = novo.exportaHoraMecanica = true;
        GravarUsuario(conexao, administrador, novo, true, QStringLiteral("x"));
        LiberarUnidade(conexao, administrador, novo.login, 1, 1);
        // Each menu is passed once for a user who starts with none, which leaves it granted.
        for (const QString& menu : u.menus)
            AlternarMenu(conexao, administrador, novo.login, 1, menu, menu);
    }

    const QString coleta = QDir(pasta.path()).filePath(QStringLiteral("entrada.txt"));
    // The arguments are split at single spaces further down, so neither these texts nor the
    // temporary folder's path may contain a space within one argument.
    const QString periodo = QStringLiteral("--de 02/03/2026 --ate 02/03/2026");
    // One row for each command, with a flag for each user saying whether the command may run. Port
    // 99 has no simulator behind it, so an allowed terminal command still fails later, but with a
    // code other than 15.
    const struct {
        const char* comando;
        QString argumentos;
        bool nenhum, coleta, superv, administrador;
    } casos[] = {
        {"importar", coleta, false, true, false, true},
        {"datahora", QStringLiteral("--porta 99"), false, true, false, true},
        {"enviar-configuracao", QStringLiteral("--coletor 1 --porta 99"), false, false, false, true},
        {"formatar", QStringLiteral("--confirmar --porta 99"), false, false, false, true},
        {"consistir", periodo, false, false, true, true},
        {"planilha", periodo + QStringLiteral(" --saida ") + QDir(pasta.path()).filePath(QStringLiteral("p.xlsx")), false, false, true, true},
        {"exportar-sap", periodo, false, false, true, true},
        {"relatorio", QStringLiteral("coletas-do-dia --dia 02/03/2026 --saida ") + QDir(pasta.path()).filePath(QStringLiteral("d.pdf")), false, false,
         true, true},
        {"relatorio",
         QStringLiteral("respostas-ocorrencia --ocorrencia 1 ") + periodo + QStringLiteral(" --saida ")
             + QDir(pasta.path()).filePath(QStringLiteral("o.pdf")),
         false, false, false, true},
        {"relatorio", QStringLiteral("apontadores --saida ") + QDir(pasta.path()).filePath(QStringLiteral("a.pdf")), false, false, true, true},
        {"usuario", QStringLiteral("listar"), false, false, false, true},
    };
    for (const auto& caso : casos) {
        const std::pair<const char*, bool> esperados[] = {
            {"NENHUM", caso.nenhum}, {"COLETA", caso.coleta}, {"SUPERV", caso.superv}, {"ADMINISTRADOR", caso.administrador}};
        for (const auto& [login, permitido] : esperados) {
            SCOPED_TRACE(
                QStringLiteral("%1 %2 como %3").arg(QString::fromLatin1(caso.comando), caso.argumentos, QString::fromLatin1(login)).toStdString());
            // The file is written anew for each user, because an allowed importar may take it away
            // and the next run would then find nothing.
            QFile arquivo(coleta);
            ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
            arquivo.write("registro que nenhum coletor gravou\r\n");
            arquivo.close();
            const QStringList argumentos = QStringList{QStringLiteral("--pasta"), pasta.path(), QStringLiteral("--login"), QString::fromLatin1(login),
                                                       QString::fromLatin1(caso.comando)}
                + caso.argumentos.split(QLatin1Char(' '));
            // The users created above all have the password x; only the administrator has another.
            const Execucao r = executar(argumentos, login == QLatin1String("ADMINISTRADOR") ? "BORLAVEX\n" : "x\n");
            // Being allowed does not mean succeeding: an empty period or a missing terminal may
            // end the run with some other code. Only the refusal for permission and a failed login
            // are ruled out.
            if (permitido) {
                EXPECT_NE(r.codigo, 15) << r.erros.toStdString();
                EXPECT_FALSE(r.erros.contains(QStringLiteral("não tem permissão"))) << r.erros.toStdString();
                EXPECT_FALSE(r.erros.contains(QStringLiteral("Senha inválida"))) << "signed in";
            } else {
                EXPECT_EQ(r.codigo, 15) << r.erros.toStdString();
                EXPECT_TRUE(r.erros.contains(QStringLiteral("não tem permissão para o menu"))) << r.erros.toStdString();
                // Nothing on standard output means that the command was refused before it began
                // its work, and the untouched file confirms it for importar.
                EXPECT_TRUE(r.saida.isEmpty()) << r.saida.toStdString();
                EXPECT_TRUE(QFile::exists(coleta)) << "the collection file was not taken";
            }
        }
    }

    // The users' command with its menu but without managing users: a menu of
    // another user is neither changed nor read.
    AlternarMenu(conexao, administrador, QStringLiteral("SUPERV"), 1, QStringLiteral("acConfUsuario"), QStringLiteral("Usuários"));
    // --retirar would delete the only menu of COLETA, which the final query would show. --permitir
    // asks for one that is already there, so its refusal is seen in the exit code alone.
    for (const char* pedido : {"--retirar", "--permitir"}) {
        const Execucao r =
            executar({QStringLiteral("--pasta"), pasta.path(), QStringLiteral("--login"), QStringLiteral("SUPERV"), QStringLiteral("usuario"),
                      QStringLiteral("menu"), QStringLiteral("COLETA"), QString::fromLatin1(pedido), QStringLiteral("acEquipColetar")},
                     "x\n");
        EXPECT_EQ(r.codigo, 15) << pedido << r.erros.toStdString();
    }
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select nomemenu from tbmenu where login = 'COLETA'")),
              QStringList{QStringLiteral("acEquipColetar")});
}

} // namespace
