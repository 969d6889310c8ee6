// The link protocol driven event by event with a fake clock: every state,
// message, byte sent, timer and wait is observed through a recording host.
#include "devicelink/protocol/accents.h"
#include "devicelink/protocol/frames.h"
#include "devicelink/protocol/link_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vantilink;

namespace {

// Returns printable ASCII (0x20 to 0x7E) unchanged and gives anything else as upper-case hex after
// a "#". "QTV" stays "QTV", while the bytes 07 30 become "#07 30". One unprintable byte turns the
// whole block into hex, and an empty array gives an empty string.
std::string descrever(const QByteArray& bytes)
{
    bool legivel = true;
    for (char c : bytes)
        legivel = legivel && c >= 0x20 && c < 0x7F;
    if (legivel)
        return bytes.toStdString();
    return "#" + bytes.toHex(' ').toUpper().toStdString();
}

// Time stands still until a test calls avancar or assigns momento, so a limit can be probed to the
// exact millisecond.
struct RelogioFalso : LinkClock {
    QDateTime momento{QDate(2026, 12, 12), QTime(10, 0)};
    QDateTime agora() const override { return momento; }
    void avancar(qint64 ms) { momento = momento.addMSecs(ms); }
};

// Turns each host call into one line of text, so a test can compare both the content and the order
// of what the engine did. Nothing here blocks: aguardar only notes its duration and returns, and
// the test ends the wait by calling continuar on the engine.
struct HostGravador : LinkHost {
    std::vector<std::string> registro;
    QByteArray enviado;
    QByteArray coletaProcessada;
    // No value means the list could not be read, which is different from a list with no lines.
    std::optional<QList<QByteArray>> lista;

    void enviar(const QByteArray& b) override
    {
        // The raw bytes pile up across calls and retirar does not clear them, so a test that
        // compares enviado must clear it first.
        enviado += b;
        registro.push_back("enviar " + descrever(b));
    }
    void mostrarMensagem(const QString& l) override { registro.push_back("msg " + l.toStdString()); }
    void limparMensagens() override { registro.push_back("limpar"); }
    void avisar(const QString& t) override { registro.push_back("aviso " + t.toStdString()); }
    // Left out of the log on purpose of comparison: the expected sequences then do not depend on
    // how many blocks arrived.
    void indicarRecepcao(qsizetype) override {}
    void ligarTimer() override { registro.push_back("timer on"); }
    void desligarTimer() override { registro.push_back("timer off"); }
    void aguardar(int ms) override { registro.push_back("aguardar " + std::to_string(ms)); }
    void fechar() override { registro.push_back("fechar"); }
    std::optional<QList<QByteArray>> lerLista() override { return lista; }
    void processarColeta(const QByteArray& r) override
    {
        coletaProcessada = r;
        registro.push_back("processar " + std::to_string(r.size()));
    }
    // Hands over the log and leaves it empty, so each expectation covers just the calls made since
    // the previous one.
    std::vector<std::string> retirar() { return std::exchange(registro, {}); }
};

using Linhas = std::vector<std::string>;

// The engine is declared last and therefore destroyed first, while the host and clock it works
// with still exist.
class MotorTeste : public ::testing::Test {
protected:
    RelogioFalso relogio;
    HostGravador host;
    std::unique_ptr<LinkEngine> motor;

    // Replaces the engine but not the host or the clock. In tests that loop over cases, the time
    // reached and any log not yet taken carry over to the next engine.
    void criar(Modo modo) { motor = std::make_unique<LinkEngine>(modo, host, relogio); }

    // Opens the port and lets the 300 ms wait before the wake-up pass.
    void despertar(Modo modo)
    {
        criar(modo);
        motor->portaAberta();
        relogio.avancar(300);
        motor->continuar();
        // Drops the opening messages, the QTV request and "timer on", so a test starts with an
        // empty log and the engine waiting for the OK.
        host.retirar();
    }
    // One call stands for one notification, which may carry several blocks. How the bytes are
    // split matters to the recognition of OK.
    void receber(std::initializer_list<QByteArray> blocos) { motor->receber(QList<QByteArray>(blocos)); }
    void tickApos(qint64 ms)
    {
        relogio.avancar(ms);
        motor->tick();
    }
};

TEST_F(MotorTeste, TesteRespondidoMostraMensagemSemAcentosEFechaApos2500ms)
{
    criar(Modo::Teste);
    motor->portaAberta();
    EXPECT_EQ(host.retirar(), (Linhas{"limpar", "msg Enviando pedido de teste de comunicacao...", "aguardar 300"}));
    EXPECT_FALSE(motor->ocupado()) << "the test request sets Ocupado only after its wait";
    EXPECT_FALSE(motor->podeFechar()) << "but the window stays during the wait";
    motor->continuar();
    EXPECT_EQ(host.retirar(), (Linhas{"enviar QTV", "timer on"}));
    EXPECT_EQ(motor->estado(), 3);
    EXPECT_TRUE(motor->ocupado());

    // The result and state 0 are set as soon as the OK arrives, but the window must stay for two
    // more waits, 1000 ms and then 1500 ms. Busy ends after the first wait and closing is allowed
    // only after the second.
    receber({"OK"});
    EXPECT_EQ(host.retirar(), (Linhas{"msg Relogio esta respondendo", "timer off", "aguardar 1000"}));
    EXPECT_EQ(motor->resultado(), Concluido);
    EXPECT_EQ(motor->estado(), 0);
    EXPECT_FALSE(motor->podeFechar());
    motor->continuar();
    EXPECT_EQ(host.retirar(), (Linhas{"aguardar 1500"}));
    EXPECT_FALSE(motor->ocupado());
    EXPECT_FALSE(motor->podeFechar());
    motor->continuar();
    EXPECT_EQ(host.retirar(), (Linhas{"fechar"}));
    EXPECT_TRUE(motor->podeFechar());
}

TEST_F(MotorTeste, ColetaSemNadaConectadoFalhaEmUmADoisSegundos)
{
    despertar(Modo::Coleta);
    EXPECT_EQ(motor->estado(), 1);
    tickApos(1000); // exactly one second is not yet "more than one second"
    EXPECT_EQ(host.retirar(), (Linhas{"msg Enviando pedido de coleta"}));
    // The wait is now 2000 ms, past the limit. The progress line is still shown first on this
    // tick, then the timer stops and the failure appears. With ticks one second apart, a silent
    // device is therefore reported between one and two seconds after the request.
    tickApos(1000);
    EXPECT_EQ(host.retirar(), (Linhas{"msg Enviando pedido de coleta", "timer off", "msg Coleta nao realizada!", "aguardar 1500"}));
    EXPECT_EQ(motor->resultado(), SemResposta);
    EXPECT_EQ(motor->estado(), 0);
    EXPECT_FALSE(motor->ocupado());
    motor->continuar();
    EXPECT_EQ(host.retirar(), (Linhas{"fechar"}));
}

TEST_F(MotorTeste, ColetaRecebeAteUmSegundoDeSilencioEProcessaSemOOk)
{
    criar(Modo::Coleta);
    motor->portaAberta();
    EXPECT_EQ(host.retirar(), (Linhas{"msg Iniciando coleta", "aguardar 300"}));
    EXPECT_TRUE(motor->ocupado());
    motor->continuar();
    EXPECT_EQ(host.retirar(), (Linhas{"enviar QTV", "timer on"}));

    receber({"OK"});
    EXPECT_EQ(host.retirar(), (Linhas{"msg Relogio respondeu. Recebendo informacoes", "enviar DAD"}));
    EXPECT_EQ(motor->estado(), 2);
    EXPECT_TRUE(motor->recebido().isEmpty()) << "the OK is not part of the stream";

    // Each block restarts the silence count. The blocks arrive 900 ms and 1800 ms after the OK, so
    // a limit counted from the OK would have ended the collection too early.
    tickApos(900);
    // The explicit length is needed because building a QByteArray from a plain C string stops at
    // the first zero byte.
    receber({QByteArray("\x00\x00", 2), QByteArray("OK")}); // an OK inside the stream changes nothing
    tickApos(900);
    receber({QByteArray("\x07\x30", 2)});
    tickApos(1000); // stamped by the last block: not expired yet
    EXPECT_EQ(motor->estado(), 2);
    EXPECT_TRUE(host.retirar().empty());

    // At 1001 ms of silence the collection ends as a success, since silence is its normal end. The
    // three blocks of two bytes each reach processarColeta joined as six bytes, with the inner OK
    // kept as data.
    tickApos(1);
    EXPECT_EQ(host.retirar(), (Linhas{"timer off", "msg Coleta finalizada!", "processar 6", "aguardar 1000"}));
    EXPECT_EQ(host.coletaProcessada, QByteArray("\x00\x00OK\x07\x30", 6));
    EXPECT_EQ(motor->resultado(), Concluido);
    motor->continuar();
    EXPECT_EQ(host.retirar(), (Linhas{"aguardar 1500"}));
    motor->continuar();
    EXPECT_EQ(host.retirar(), (Linhas{"fechar"}));
}

// Only the last block of a notification counts, and blocks are not joined: "O" followed by "K" is
// refused. Extra bytes after the OK do no harm, but a byte before it does.
TEST_F(MotorTeste, ReconheceOkPelosDoisPrimeirosCaracteresDoUltimoBloco)
{
    struct Caso {
        const char* nome;
        QList<QList<QByteArray>> notificacoes;
        bool aceito;
    };
    const Caso casos[] = {
        {"OK", {{"OK"}}, true},
        {"OKX", {{"OKX"}}, true},
        {"O then K in two notifications", {{"O"}, {"K"}}, false},
        {"last block of a notification is examined", {{"XX", "OK"}}, true},
        {"an earlier block is not", {{"OK", "XX"}}, false},
        {"lower case", {{"ok"}}, false},
        {"leading byte", {{" OK"}}, false},
    };
    for (const Caso& c : casos) {
        // Each case needs a new engine, because an accepted answer ends the exchange in state 0.
        despertar(Modo::Teste);
        for (const auto& blocos : c.notificacoes)
            motor->receber(blocos);
        EXPECT_EQ(motor->resultado() == Concluido, c.aceito) << c.nome;
        // A refused answer is not a failure: the engine stays in state 3 and goes on waiting.
        EXPECT_EQ(motor->estado(), c.aceito ? 0 : 3) << c.nome;
    }
}

TEST_F(MotorTeste, SegundoPedidoDuranteTrocaSoAvisa)
{
    despertar(Modo::Coleta);
    // A request made during an exchange must not restart it. Only a warning is given, with its
    // accents kept, and the state does not change.
    motor->pedir();
    EXPECT_EQ(host.retirar(), (Linhas{"aviso Aguarde a comunicação"}));
    EXPECT_EQ(motor->estado(), 1);
}

// The seven bytes hold decimal digits, two per byte: minute, hour, weekday, day, month, then the
// last and the first two digits of the year. Sunday 13/12/2026 09:59:42 gives 59 09 07 13 12 26
// 20. Weekdays run from 1 for Monday to 7 for Sunday, and the seconds are not sent.
TEST_F(MotorTeste, RelogioEnviaClkESeteBytesDoMomentoDaResposta)
{
    struct Caso {
        QDateTime momento;
        QByteArray bytes;
    };
    const Caso casos[] = {
        {{QDate(2026, 12, 13), QTime(9, 59, 42)}, QByteArray::fromHex("59090713122620")}, // Sunday
        {{QDate(2026, 12, 14), QTime(0, 0)}, QByteArray::fromHex("00000114122620")}, // Monday
        {{QDate(2031, 1, 4), QTime(23, 7)}, QByteArray::fromHex("07230604013120")}, // Saturday
    };
    for (const Caso& c : casos) {
        criar(Modo::DataHora);
        motor->portaAberta();
        EXPECT_TRUE(motor->ocupado());
        EXPECT_EQ(host.retirar(), (Linhas{"msg Iniciando envio de data/hora", "aguardar 300"}));
        motor->continuar();
        EXPECT_EQ(host.retirar(), (Linhas{"enviar QTV", "timer on"}));
        // The time changes between the request and the OK, so the bytes match only if the engine
        // reads the clock when the answer arrives.
        relogio.momento = c.momento;
        host.enviado.clear();
        receber({"OK"});
        EXPECT_EQ(host.retirar(), (Linhas{"enviar CLK", "msg Relogio respondeu. Enviando informacoes", "enviar " + descrever(c.bytes)}));
        // The command and the time go out in two sends, and this checks that they form one
        // unbroken run of bytes.
        EXPECT_EQ(host.enviado, "CLK" + c.bytes);
        EXPECT_EQ(motor->estado(), 5);
    }
}

// The confirmation must be a block of exactly one byte, AA. Two AA bytes, AA followed by 00, or a
// repeated OK change nothing: no message, no result, and the timer keeps running.
TEST_F(MotorTeste, ConfirmacoesDeRelogioEApagar)
{
    struct Caso {
        Modo modo;
        QByteArray resposta;
        bool aceita;
        const char* mensagem;
    };
    const Caso casos[] = {
        {Modo::DataHora, QByteArray(1, char(0xAA)), true, "msg Data/Hora acertadas"},
        {Modo::DataHora, QByteArray(2, char(0xAA)), false, nullptr},
        {Modo::DataHora, "OK", false, nullptr},
        {Modo::Apagar, QByteArray(1, char(0xAA)), true, "msg Registros apagados"},
        {Modo::Apagar, QByteArray("\xAA\x00", 2), false, nullptr},
    };
    for (const Caso& c : casos) {
        despertar(c.modo);
        receber({"OK"});
        host.retirar();
        receber({c.resposta});
        const Linhas l = host.retirar();
        EXPECT_EQ(motor->resultado() == Concluido, c.aceita);
        if (c.aceita)
            EXPECT_EQ(l, (Linhas{c.mensagem, "timer off", "aguardar 1000"}));
        else
            EXPECT_TRUE(l.empty());
    }
}

TEST_F(MotorTeste, ApagarEnviaRstAposOk)
{
    criar(Modo::Apagar);
    motor->portaAberta();
    EXPECT_EQ(host.retirar(), (Linhas{"msg Enviando comando de apagar dados", "aguardar 300"}));
    motor->continuar();
    EXPECT_EQ(host.retirar(), (Linhas{"enviar QTV", "timer on"}));
    receber({"OK"});
    // The empty message comes before the answer line, and both come before RST is sent. For the
    // clock the order differs, with CLK sent before the message.
    EXPECT_EQ(host.retirar(), (Linhas{"msg ", "msg Relogio respondeu. Apagando dados", "enviar RST"}));
    EXPECT_EQ(motor->estado(), 7);
}

TEST_F(MotorTeste, EsperasLimitadasPorConfirmacao)
{
    struct Caso {
        Modo modo;
        qint64 limite;
        const char* falha;
    };
    const Caso casos[] = {
        {Modo::DataHora, EsperaConfirmacaoRelogioMs, "msg Data/Hora nao atualizada!"},
        {Modo::Apagar, EsperaConfirmacaoApagarMs, "msg Registros nao apagados!"},
    };
    for (const Caso& c : casos) {
        despertar(c.modo);
        // The OK comes 700 ms into the wake-up wait. If the confirmation wait were counted from
        // the wake-up and not from the OK, it would run out inside the loop below.
        relogio.avancar(700);
        receber({"OK"});
        host.retirar();
        // Ticks once per second up to the limit. With a limit of 3000, for example, the ticks at
        // 1000, 2000 and 3000 must stay silent and the one at 4000 must fail.
        for (qint64 t = 1000; t <= c.limite; t += 1000)
            tickApos(1000);
        EXPECT_TRUE(host.retirar().empty()) << "still waiting at the limit";
        EXPECT_EQ(motor->resultado(), SemResultado);
        tickApos(1000);
        EXPECT_EQ(host.retirar(), (Linhas{"timer off", c.falha, "aguardar 1500"}));
        EXPECT_EQ(motor->resultado(), SemResposta);
        EXPECT_EQ(motor->estado(), 0);
    }
}

// A null tick means that the mode shows no progress line while it waits for the OK.
TEST_F(MotorTeste, FalhasDeDespertarPorModo)
{
    struct Caso {
        Modo modo;
        const char* tick;
        const char* falha;
    };
    const Caso casos[] = {
        {Modo::Teste, nullptr, "msg Relogio nao respondeu"},
        {Modo::DataHora, "msg Enviando pedido de acertar data/hora", "msg Data/Hora nao atualizada!"},
        {Modo::Apagar, nullptr, "msg Registros nao apagados!"},
        {Modo::Lista, "msg Enviando pedido de envio de listas", "msg Lista nao enviada!"},
        {Modo::Coleta, "msg Enviando pedido de coleta", "msg Coleta nao realizada!"},
    };
    for (const Caso& c : casos) {
        despertar(c.modo);
        // One millisecond past the limit is enough for the very first tick to give up.
        tickApos(1001);
        Linhas esperado;
        if (c.tick)
            esperado.push_back(c.tick);
        esperado.insert(esperado.end(), {"timer off", c.falha, "aguardar 1500"});
        EXPECT_EQ(host.retirar(), esperado);
        EXPECT_EQ(motor->resultado(), SemResposta);
    }
}

TEST_F(MotorTeste, PortaQueNaoAbreDaResultado2SemEnviarNada)
{
    criar(Modo::Coleta);
    motor->portaNaoAbriu();
    // No message, timer or wait is recorded: the window is told to close at once, unlike after a
    // missing answer, which stays on screen for 1500 ms.
    EXPECT_EQ(host.retirar(), (Linhas{"fechar"}));
    EXPECT_EQ(motor->resultado(), PortaIndisponivel);
    EXPECT_TRUE(host.enviado.isEmpty());
}

TEST_F(MotorTeste, JanelaSoFechaForaDaTroca)
{
    criar(Modo::Teste);
    // Before the port opens there is no exchange to protect, so closing is allowed.
    EXPECT_TRUE(motor->podeFechar());
    EXPECT_EQ(motor->resultado(), SemResultado);
    despertar(Modo::Teste);
    EXPECT_FALSE(motor->podeFechar());
}

TEST_F(MotorTeste, ListaEnviadaAposOkEConfirmada)
{
    host.lista = QList<QByteArray>{"12345", "AB", "ABCDEFG"};
    criar(Modo::Lista);
    motor->portaAberta();
    EXPECT_EQ(host.retirar(), (Linhas{"msg Enviando lista, por favor aguarde...", "aguardar 300"}));
    motor->continuar();
    host.retirar();
    // Removes the QTV request, so that the comparison of the first 27 bytes starts at BOT.
    host.enviado.clear();
    receber({"OK"});
    const QByteArray bloco = blocoLista(*host.lista);
    EXPECT_EQ(host.retirar(),
              (Linhas{"msg ", "enviar BOT", "msg Relogio respondeu. Enviando informacoes", "enviar " + descrever(bloco), "timer on"}));
    // Each record takes eight bytes: F, five characters of text and 01. "AB" is filled with spaces
    // and "ABCDEFG" is cut to "ABCDE", so BOT and three records make 3 + 3 * 8 = 27 bytes.
    EXPECT_EQ(host.enviado.left(27), QByteArray("BOTF1234501FAB   01FABCDE01"));
    EXPECT_EQ(motor->estado(), 9);
    tickApos(1000);
    receber({QByteArray(1, char(0xAA))});
    EXPECT_EQ(host.retirar(), (Linhas{"msg Lista enviada com sucesso!", "timer off", "aguardar 1000"}));
}

TEST_F(MotorTeste, ListaSemConfirmacaoOuIlegivelFalha)
{
    host.lista = QList<QByteArray>{"12345"};
    despertar(Modo::Lista);
    receber({"OK"});
    host.retirar();
    // The confirmation of a list has the same limit as the wake-up, counted from the sending of
    // the block.
    tickApos(1001);
    EXPECT_EQ(host.retirar(), (Linhas{"timer off", "msg Lista nao enviada!", "aguardar 1500"}));

    // With no readable list the exchange fails while handling the OK, without any tick.
    host.lista.reset();
    despertar(Modo::Lista);
    receber({"OK"});
    const Linhas l = host.retirar();
    // Only the last three entries are compared, so the messages shown before the failure are left
    // open.
    EXPECT_EQ(Linhas(l.end() - 3, l.end()), (Linhas{"timer off", "msg Lista nao enviada!", "aguardar 1500"}));
    EXPECT_EQ(motor->resultado(), SemResposta);
}

// The lines all differ, 10000, 10001 and so on. Each has five characters, so no record is filled
// or cut.
QList<QByteArray> linhasRepetidas(int n)
{
    QList<QByteArray> l;
    for (int i = 0; i < n; ++i)
        l.append(QByteArray::number(10000 + i));
    return l;
}

// Six zero bytes follow each full group of sixteen records, and the block ends with FF and a
// two-byte sum. Fifteen records give 15 * 8 + 3 = 123 bytes, sixteen give 137 and thirty-two give
// 271.
TEST(BlocoLista, EnchimentoAposCadaDecimoSextoRegistro)
{
    const QByteArray quinze = blocoLista(linhasRepetidas(15));
    EXPECT_EQ(quinze.size(), 15 * 8 + 3);
    EXPECT_EQ(quinze[15 * 8], char(0xFF));

    const QByteArray dezesseis = blocoLista(linhasRepetidas(16));
    EXPECT_EQ(dezesseis.size(), 16 * 8 + 6 + 3);
    EXPECT_EQ(dezesseis.mid(16 * 8, 6), QByteArray(6, '\0'));
    EXPECT_EQ(dezesseis[16 * 8 + 6], char(0xFF));

    const QByteArray trintaEDois = blocoLista(linhasRepetidas(32));
    EXPECT_EQ(trintaEDois.size(), 32 * 8 + 12 + 3);
    // The second filling starts after 16 records, the first filling and 16 more records: 128 + 6 +
    // 128 = 262.
    EXPECT_EQ(trintaEDois.mid(16 * 8 + 6 + 16 * 8, 6), QByteArray(6, '\0'));
}

TEST(BlocoLista, ChecksumContaSoOsBitsDosRegistros)
{
    // 'F', '0', '1' hold 8 one-bits per record; 'O' has 5 and 'o' 6: 24 + 76 = 100.
    const QByteArray bloco = blocoLista({"OOOOO", "OOOOO", "OOOOo"});
    EXPECT_EQ(bloco.right(3), QByteArray::fromHex("FF0064"));

    // Padding bytes and FF add nothing: 16 records of "00000" (18 bits each) = 288.
    QList<QByteArray> zeros(16, "00000");
    // 288 is 0x0120, a sum too large for one byte, which shows that the high byte goes first.
    EXPECT_EQ(blocoLista(zeros).right(3), QByteArray::fromHex("FF0120"));
}

TEST(Acentos, SubstituiVogaisAcentuadasECedilha)
{
    EXPECT_EQ(removerAcentos(QStringLiteral("ÀÁÂÃÄ Ç ÈÉÊË ÌÍÎÏ ÒÓÔÕ ÙÚÛÜ àáâãä ç èéêë ìíîï òóôõ ùúûü")),
              QStringLiteral("AAAAA C EEEE IIII OOOO UUUU aaaaa c eeee iiii oooo uuuu"));
    // Ö, Ñ and ß must stay although Ä and Ü are replaced, so stripping every mark by Unicode
    // decomposition would fail here.
    EXPECT_EQ(removerAcentos(QStringLiteral("Ö ö Ñ ñ ß Relógio")), QStringLiteral("Ö ö Ñ ñ ß Relogio"));
}

} // namespace
