// The configuration transfer and the formatting against vantilo-sim on a
// pseudo-terminal, through the real serial port and link library.
#include "tests/devicelink/simulator.h"

#include "core/link/terminal_link.h"
#include "core/terminal/config_transfer.h"
#include "core/terminal/configuration_block.h"
#include "core/terminal/formatting.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace quarvo;

namespace {

// Sends configuration blocks and erases a terminal, then judges the runs from both ends: by what
// the calling code reports and by what the simulator logged or stored. A test first maps Porta to
// a device, because the code under test knows the terminal only by its port number. The transfer
// tests mostly go through enviarAoSimulador, which starts a fresh Simulador for each call; the
// erasing tests use the Formatar fixture, whose Tela records messages instead of showing them.
// Porta is shared, so each test has to renew the mapping before its call.
constexpr int Porta = 7;

struct Envio {
    EnvioConfiguracao::Desfecho desfecho;
    bool portaAbriu;
    qint64 ms;
};

// The simulator lives only for this call, so its events are copied out before it is destroyed. The
// clock starts after the simulator is up and covers the transfer alone.
Envio enviarAoSimulador(const QStringList& opcoes, const QByteArray& bloco, QStringList* eventos = nullptr)
{
    Simulador sim(opcoes);
    mapearPorta(Porta, sim.dispositivo());
    EnvioConfiguracao envio;
    QElapsedTimer t;
    t.start();
    Envio r{};
    r.desfecho = envio.enviarEAguardar(Porta, bloco, pastaDoTeste(), r.portaAbriu);
    r.ms = t.elapsed();
    if (eventos)
        *eventos = sim.eventos();
    return r;
}

QByteArray blocoDeExemplo()
{
    return montarBloco({{1, 1, QStringLiteral("F"), QStringLiteral("VEICULO")}, {1, 2, QStringLiteral("C"), QStringLiteral("KM")}}).bytes;
}

} // namespace

TEST(EnvioConfiguracao, RespostasDoColetor)
{
    const struct {
        const char* caso;
        QStringList opcoes;
        EnvioConfiguracao::Desfecho esperado;
    } casos[] = {
        {"OK", {}, EnvioConfiguracao::Desfecho::Enviado},
        {"ER", {QStringLiteral("--prg-recusa")}, EnvioConfiguracao::Desfecho::Recusado},
        {"OK dividido em duas leituras", {QStringLiteral("--resposta-dividida")}, EnvioConfiguracao::Desfecho::Enviado},
        {"ER dividido", {QStringLiteral("--resposta-dividida"), QStringLiteral("--prg-recusa")}, EnvioConfiguracao::Desfecho::Recusado},
        {"silêncio", {QStringLiteral("--silencioso")}, EnvioConfiguracao::Desfecho::SemResposta},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QStringList eventos;
        const Envio r = enviarAoSimulador(c.opcoes, blocoDeExemplo(), &eventos);
        EXPECT_TRUE(r.portaAbriu);
        EXPECT_EQ(r.desfecho, c.esperado);
        // The simulator logs "PRG ok" in the refused and silent cases too: the frame arrived
        // whole, and only the answer differs by option.
        EXPECT_TRUE(eventos.contains(QStringLiteral("PRG ok"))) << eventos.join(u'|').toStdString();
    }
}

// On a real line the 1974 bytes take about two seconds: the answer time
// starts after them, so a paced terminal's "OK" is not taken for silence.
TEST(EnvioConfiguracao, AEsperaComecaDepoisDoTempoDeLinhaDoQuadro)
{
    QTemporaryDir pasta;
    const QString recebido = pasta.filePath(QStringLiteral("bloco.bin"));
    QStringList eventos;
    const Envio r = enviarAoSimulador({QStringLiteral("--ritmo"), QStringLiteral("--configuracao"), recebido}, blocoDeExemplo(), &eventos);
    EXPECT_EQ(r.desfecho, EnvioConfiguracao::Desfecho::Enviado);
    // The lower bound is the line time of the whole frame, so a simulator that ignored the pacing
    // would fail here instead of passing unnoticed.
    EXPECT_GE(r.ms, EnvioConfiguracao::tempoNaLinha(TamanhoQuadroPrg));
    EXPECT_EQ(lerArquivo(recebido), blocoDeExemplo());
}

TEST(EnvioConfiguracao, PortaQueNaoAbreNaoEnviaNada)
{
    mapearPorta(Porta, QStringLiteral("/dev/nao-existe-quarvo"));
    EnvioConfiguracao envio;
    // Starts as true so that the false checked below can only come from the call.
    bool abriu = true;
    envio.enviarEAguardar(Porta, blocoEmBranco(), pastaDoTeste(), abriu);
    EXPECT_FALSE(abriu);
    EXPECT_TRUE(envio.erro().contains(QStringLiteral("COM7"))) << envio.erro().toStdString();
}

namespace {

struct Tela : InterfaceFormatacao {
    QStringList avisos, erros;
    void informar(const QString& t) override { avisos << t; }
    void mostrarErro(const QString& t) override { erros << t; }
    // Returns at once, so the pauses between steps cost the tests no time.
    void aguardar(int) override {}
    void aguardandoPorta(const QString& t) override { esperas << t; }
    void etapa(const QString& t) override { etapas << t; }
    QStringList esperas, etapas;
};

// Two records under one terminal header. The value 00012345 of the last one is what the tests look
// for in the files written to disk.
const QByteArray Registros = "terminal 000123\n"
                             "02/03/2026 06:30 A 00000003\n"
                             "02/03/2026 06:30 F 00012345\n";

// Members are built in the order declared: sistema needs pasta, and formatacao needs terminal,
// tela and sistema. Destruction runs the other way, so the temporary folder goes last.
class Formatar : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    QString sistema = pasta.path() + QLatin1Char('/');
    Tela tela;
    TerminalVantilink terminal{[](const QString&) {}};
    Formatacao formatacao{terminal, tela, sistema};
    // A fixed start time makes the name of the copy predictable: 2026-12-13 10:20:30 gives
    // 261213102030.txt.
    const QDateTime inicio{QDate(2026, 12, 13), QTime(10, 20, 30)};

    // The file is closed when f goes out of scope, so its contents are complete before a Simulador
    // built with the returned path can read them.
    QString descricao()
    {
        const QString arquivo = pasta.filePath(QStringLiteral("registros.txt"));
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Registros);
        return arquivo;
    }
};

} // namespace

TEST_F(Formatar, CopiaConferidaAntesDeApagarEDepoisOBlocoEmBranco)
{
    const QString configuracao = pasta.filePath(QStringLiteral("recebida.bin"));
    Simulador sim({QStringLiteral("--registros"), descricao(), QStringLiteral("--configuracao"), configuracao});
    mapearPorta(Porta, sim.dispositivo());
    ASSERT_TRUE(formatacao.apagarTerminal(Porta, inicio)) << tela.erros.join(u'|').toStdString();
    EXPECT_TRUE(tela.erros.isEmpty());
    const QString copia = QDir(sistema).filePath(QStringLiteral("FORMATA/261213102030.txt"));
    EXPECT_EQ(formatacao.ultimaCopia(), copia);
    EXPECT_TRUE(lerArquivo(copia).contains("00012345")) << lerArquivo(copia).toStdString();
    // Once the copy exists, the collected file is gone; when the copy fails, it is kept.
    EXPECT_FALSE(QFile::exists(formatacao.arquivoColetado()));
    // Each step is said before its pause, naming the port and the copy.
    EXPECT_EQ(
        tela.etapas,
        (QStringList{
            QStringLiteral("Coletando os registros do coletor na porta COM%1 para a cópia de segurança...").arg(Porta),
            QStringLiteral("Cópia de segurança gravada em %1. Apagando o coletor na porta COM%2...").arg(QDir::toNativeSeparators(copia)).arg(Porta),
            QStringLiteral("Coletor apagado. Preparando o envio da configuração em branco...")}));

    // The same simulator receives the blank block after the erase, so one event list holds the
    // collection, the erase and the transfer in order.
    EnvioConfiguracao envio;
    bool abriu = false;
    EXPECT_EQ(envio.enviarEAguardar(Porta, blocoEmBranco(), pastaDoTeste(), abriu), EnvioConfiguracao::Desfecho::Enviado);
    const QStringList eventos = sim.eventos();
    // Matching a list against a regular expression needs the whole entry to match, hence the
    // trailing ".*". The 2 is the number of records in Registros.
    const auto coleta = eventos.indexOf(QRegularExpression(QStringLiteral("^DAD 2 registros.*")));
    const auto apagado = eventos.indexOf(QRegularExpression(QStringLiteral("^RST .*")));
    // Without this check a missing collection, index -1, would let any erase pass the comparison
    // below.
    ASSERT_GE(coleta, 0) << eventos.join(u'|').toStdString();
    EXPECT_GT(apagado, coleta);
    EXPECT_EQ(lerArquivo(configuracao), blocoEmBranco());
}

TEST_F(Formatar, ColetorVazioNaoEhApagadoNemRecebeConfiguracao)
{
    Simulador sim({});
    mapearPorta(Porta, sim.dispositivo());
    // An empty terminal also gives false, but with no notice and no error, so a caller cannot take
    // false alone as a failure.
    EXPECT_FALSE(formatacao.apagarTerminal(Porta, inicio));
    EXPECT_TRUE(tela.avisos.isEmpty());
    EXPECT_TRUE(tela.erros.isEmpty());
    EXPECT_FALSE(QDir(sistema).exists(QStringLiteral("FORMATA")));
    EXPECT_FALSE(sim.eventos().join(u'|').contains(QStringLiteral("RST")));
}

TEST_F(Formatar, CopiaQueNaoPodeSerGravadaDeixaOsRegistrosNoColetor)
{
    // Opening for writing creates an empty file named FORMATA, which keeps a folder of that name
    // from being created.
    QFile bloqueio(QDir(sistema).filePath(QStringLiteral("FORMATA")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly)); // a file where the folder should be
    bloqueio.close();
    Simulador sim({QStringLiteral("--registros"), descricao()});
    mapearPorta(Porta, sim.dispositivo());
    EXPECT_FALSE(formatacao.apagarTerminal(Porta, inicio));
    ASSERT_EQ(tela.erros.size(), 1);
    EXPECT_TRUE(tela.erros.first().contains(QStringLiteral("O coletor não foi apagado"))) << tela.erros.first().toStdString();
    EXPECT_FALSE(sim.eventos().join(u'|').contains(QStringLiteral("RST")));
    // The collected file stays: the records are on disk as well as on the terminal.
    EXPECT_TRUE(lerArquivo(formatacao.arquivoColetado()).contains("00012345"));
}

TEST_F(Formatar, SemRespostaNaOperacaoUm)
{
    Simulador sim({QStringLiteral("--silencioso")});
    mapearPorta(Porta, sim.dispositivo());
    EXPECT_FALSE(formatacao.apagarTerminal(Porta, inicio));
    // Silence is reported as a notice through informar, not through mostrarErro.
    EXPECT_EQ(tela.avisos, QStringList{QStringLiteral("Operação 1 - Sem resposta do coletor")});
}
