// The five C exports against vantilo-sim over a pseudo-terminal: real bytes
// through QSerialPort, real files, real waits.
#include "tests/devicelink/simulator.h"
#include "tests/test_files.h"

#include <vantilink/ports.h>
#include <vantilink/vantilink.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

// Mapped to the simulator's device as COM7 in vantilink.ini. The next number, COM8, is used for a
// device that does not exist.
constexpr int Porta = 7;

// Google Test builds a new fixture for each test, so every test starts with an empty folder that
// is deleted afterwards.
class Exportacoes : public ::testing::Test {
protected:
    QTemporaryDir temp;
    QString coleta() const { return temp.filePath(QStringLiteral("COLETA.txt")); }
    // Returns a temporary, so constData() may be used only inside the call expression it is passed
    // to.
    QByteArray coletaC() const { return coleta().toLocal8Bit(); }
    // The dump and the error file, beside the collection file.
    QString aoLadoDaColeta(const char* nome) const { return temp.filePath(QString::fromLatin1(nome)); }

    // Writes the text to a file in the test's folder and gives back its path, for the simulator's
    // records as well as for lists to send.
    QString descrever(const QByteArray& texto) { return gravarArquivo(temp.path(), QStringLiteral("registros.txt"), texto); }
};

// The date is day first, and the comment line gives no record.
const QByteArray TresRegistros = "terminal 004217\n"
                                 "# shift start, fuelling, shift end\n"
                                 "02/03/2026 06:30 A 00012345\n"
                                 "02/03/2026 07:05 B 00000250\n"
                                 "03/03/2026 17:45 E 00012467\n";

// Each record becomes one line: the date as year, month, day, hour and minute with seconds 00,
// then the letter with its value widened to 13 digits, then the terminal. So 02/03/2026 06:30 A
// 00012345 becomes 20260302063000 and A0000000012345.
const QByteArray LinhasDosTresRegistros = " 20260302063000 31 A0000000012345 004217\r\n"
                                          " 20260302070500 31 B0000000000250 004217\r\n"
                                          " 20260303174500 31 E0000000012467 004217\r\n";

TEST_F(Exportacoes, ColetaGravaArquivosEORelogioGuardaOsRegistrosAteApagar)
{
    Simulador sim({QStringLiteral("--registros"), descrever(TresRegistros)});
    mapearPorta(Porta, sim.dispositivo());
    QFile::remove(aoLadoDaColeta("COLETA.ERR"));

    ASSERT_EQ(QV_Coletar(Porta, coletaC().constData()), 0);
    EXPECT_EQ(lerArquivo(coleta()), LinhasDosTresRegistros);
    // lerArquivo gives "<ausente>" for a missing file, so this proves that the error file exists
    // and is empty.
    EXPECT_EQ(lerArquivo(aoLadoDaColeta("COLETA.ERR")), QByteArray());
    const QByteArray dump = lerArquivo(aoLadoDaColeta("TempCol.qtv"));
    // The dump lists the received bytes in hex. 30-30-34-32-31-37 is the text 004217, 00-01-23-45
    // holds the digits of the first value, and 06-02-03-26 its hour, day, month and year.
    EXPECT_TRUE(dump.startsWith("00-00-1B-30-30-34-32-31-37-A0-00-01-23-45-B0-06-02-03-26-")) << dump.constData();
    EXPECT_TRUE(sim.eventos().contains(QStringLiteral("VEREDITO AA")));

    // A second collection brings the same records: only an erase removes them.
    QFile::remove(coleta());
    ASSERT_EQ(QV_Coletar(Porta, coletaC().constData()), 0);
    EXPECT_EQ(lerArquivo(coleta()), LinhasDosTresRegistros);

    EXPECT_EQ(QV_Apagar(Porta), 0);
    EXPECT_TRUE(sim.eventos().contains(QStringLiteral("RST 3 registros apagados")));

    QFile::remove(coleta());
    EXPECT_EQ(QV_Coletar(Porta, coletaC().constData()), 0);
    EXPECT_FALSE(QFile::exists(coleta())) << "an empty terminal gives no collection file";
    // The dump is still written for an empty terminal, with no bytes in it.
    EXPECT_EQ(lerArquivo(aoLadoDaColeta("TempCol.qtv")), QByteArray());
}

TEST_F(Exportacoes, ChecksumErradoNaoGravaColetaEORelogioMantemOsRegistros)
{
    Simulador sim({QStringLiteral("--registros"), descrever(TresRegistros), QStringLiteral("--corromper"), QStringLiteral("12")});
    mapearPorta(Porta, sim.dispositivo());
    // The call returns 0 here as well. The bad checksum shows in the absent collection file and in
    // the verdict 00 sent to the simulator.
    EXPECT_EQ(QV_Coletar(Porta, coletaC().constData()), 0);
    EXPECT_FALSE(QFile::exists(coleta()));
    const QStringList eventos = sim.eventos();
    EXPECT_TRUE(eventos.contains(QStringLiteral("VEREDITO 00"))) << eventos.join('|').toStdString();
    EXPECT_FALSE(eventos.contains(QStringLiteral("VEREDITO AA")));
}

TEST_F(Exportacoes, RelogioSilenciosoDaResultado1)
{
    Simulador sim({QStringLiteral("--gerar"), QStringLiteral("5"), QStringLiteral("--silencioso")});
    mapearPorta(Porta, sim.dispositivo());

    QElapsedTimer t;
    t.start();
    EXPECT_EQ(QV_Coletar(Porta, coletaC().constData()), 1);
    const qint64 ms = t.elapsed();
    // 300 ms before the wake-up, one to two seconds without an answer, 1.5 s on screen.
    EXPECT_GE(ms, 2500);
    // The longest expected run is 300 + 2000 + 1500 = 3800 ms, and the rest is room for a slow
    // machine.
    EXPECT_LT(ms, 8000);
    EXPECT_FALSE(QFile::exists(coleta()));

    EXPECT_EQ(QV_Apagar(Porta), 1);
    EXPECT_EQ(QV_Datahora(Porta, "12/12/2026 10:00:00"), 1);
    EXPECT_EQ(QV_TestarCom(Porta), 1);
    const QString lista = descrever("12345\n");
    EXPECT_EQ(QV_EnviaLista(Porta, lista.toLocal8Bit().constData()), 1);
    // The simulator did receive the request, so the results of 1 come from its silence and not
    // from a wrong port mapping.
    EXPECT_TRUE(sim.eventos().contains(QStringLiteral("QTV")));
}

TEST_F(Exportacoes, PortaInexistenteDaResultado2ENaoTocaNaColetaExistente)
{
    mapearPorta(Porta + 1, temp.filePath(QStringLiteral("nao-existe")));
    QFile existente(coleta());
    ASSERT_TRUE(existente.open(QIODevice::WriteOnly));
    // Stands for an earlier collection still waiting to be used, which a failed call must leave as
    // it was.
    existente.write("pendente\r\n");
    existente.close();

    QElapsedTimer t;
    t.start();
    EXPECT_EQ(QV_Coletar(Porta + 1, coletaC().constData()), 2);
    EXPECT_LT(t.elapsed(), 2000) << "a port that does not open ends the call at once";
    EXPECT_EQ(lerArquivo(coleta()), QByteArray("pendente\r\n"));
    EXPECT_EQ(QV_Apagar(Porta + 1), 2);
    EXPECT_EQ(QV_TestarCom(Porta + 1), 2);
}

TEST_F(Exportacoes, DataHoraAcertaORelogioComAHoraDoComputador)
{
    Simulador sim({});
    mapearPorta(Porta, sim.dispositivo());
    // The minute may change during the call, so the time is taken on both sides of it and either
    // one is accepted.
    const QDateTime antes = QDateTime::currentDateTime();
    // The text is no valid date, yet the call succeeds and the clock gets the computer's time.
    EXPECT_EQ(QV_Datahora(Porta, "texto qualquer"), 0);
    const QDateTime depois = QDateTime::currentDateTime();
    QStringList clk = sim.eventos().filter(QStringLiteral("CLK "));
    ASSERT_EQ(clk.size(), 1);
    const QString esperadoAntes =
        QStringLiteral("CLK %1 dia %2").arg(antes.toString(QStringLiteral("dd/MM/yyyy HH:mm"))).arg(antes.date().dayOfWeek());
    const QString esperadoDepois =
        QStringLiteral("CLK %1 dia %2").arg(depois.toString(QStringLiteral("dd/MM/yyyy HH:mm"))).arg(depois.date().dayOfWeek());
    EXPECT_TRUE(clk[0] == esperadoAntes || clk[0] == esperadoDepois) << clk[0].toStdString();
}

TEST_F(Exportacoes, TesteEListaSaoConfirmados)
{
    Simulador sim({});
    mapearPorta(Porta, sim.dispositivo());
    EXPECT_EQ(QV_TestarCom(Porta), 0);

    QByteArray lista;
    // Seventeen lines take the block past its sixteenth record, so the simulator also has to
    // accept the filling bytes.
    for (int i = 0; i < 17; ++i)
        lista += QByteArray::number(20000 + i) + "\r\n";
    const QString caminho = descrever(lista);
    EXPECT_EQ(QV_EnviaLista(Porta, caminho.toLocal8Bit().constData()), 0);
    EXPECT_TRUE(sim.eventos().contains(QStringLiteral("BOT 17 linhas ok")));
}

TEST_F(Exportacoes, ColetaNoRitmoDe9600BaudEColetaGrande)
{
    {
        Simulador lento({QStringLiteral("--gerar"), QStringLiteral("120"), QStringLiteral("--ritmo")});
        mapearPorta(Porta, lento.dispositivo());
        ASSERT_EQ(QV_Coletar(Porta, coletaC().constData()), 0);
        EXPECT_EQ(lerArquivo(coleta()).count("\r\n"), 120);
    }
    // The first simulator has already ended with its scope. This one sends without the paced rate,
    // which keeps 60000 records quick enough for a test.
    Simulador grande({QStringLiteral("--gerar"), QStringLiteral("60000"), QStringLiteral("--terminal"), QStringLiteral("000777")});
    mapearPorta(Porta, grande.dispositivo());
    ASSERT_EQ(QV_Coletar(Porta, coletaC().constData()), 0);
    const QByteArray conteudo = lerArquivo(coleta());
    EXPECT_EQ(conteudo.count("\r\n"), 60000);
    EXPECT_TRUE(conteudo.endsWith(" 000777\r\n"));
}

TEST_F(Exportacoes, ProgramaCSemQtCarregaABibliotecaEColeta)
{
    Simulador sim({QStringLiteral("--registros"), descrever(TresRegistros)});
    mapearPorta(Porta, sim.dispositivo());

    QProcess hospede;
    hospede.start(QStringLiteral(C_HOST), {QStringLiteral(VANTILINK_SO), QStringLiteral("coletar"), QString::number(Porta), coleta()});
    ASSERT_TRUE(hospede.waitForFinished(30000));
    EXPECT_EQ(hospede.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(hospede.exitCode(), 0);
    // Standard output must hold the result line and nothing else, so status text printed there
    // would break the test.
    EXPECT_EQ(hospede.readAllStandardOutput(), QByteArray("resultado 0\n"));
    // Without a window the status lines go to standard error.
    const QByteArray mensagens = hospede.readAllStandardError();
    EXPECT_TRUE(mensagens.contains("Relogio respondeu. Recebendo informacoes\n")) << mensagens.constData();
    EXPECT_TRUE(mensagens.contains("Registros coletados: 3\n")) << mensagens.constData();
    EXPECT_EQ(lerArquivo(coleta()), LinhasDosTresRegistros);

    // This is a new process, yet the simulator still has its three records, because they live in
    // the device until it is erased.
    hospede.start(QStringLiteral(C_HOST), {QStringLiteral(VANTILINK_SO), QStringLiteral("apagar"), QString::number(Porta)});
    ASSERT_TRUE(hospede.waitForFinished(30000));
    EXPECT_EQ(hospede.readAllStandardOutput(), QByteArray("resultado 0\n"));
    EXPECT_TRUE(sim.eventos().contains(QStringLiteral("RST 3 registros apagados")));
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before the tests run: pastaDoTeste asks it for the program's folder, where the
    // port mapping is written.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
