// The simulated terminal's answers, byte for byte, without a pseudo-terminal.
#include "tests/test_files.h"
#include "tools/vantilo-sim/terminal.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Feeds frames and commands straight into TerminalSimulado and compares the returned bytes and
// logged events. The object keeps its state between receber calls, both a frame that is still
// incomplete and the stored records, so the order of calls within a test matters. This helper
// builds a valid configuration frame without the application's own code: "PRG", the block with six
// "#" after every 64 bytes but not at its very end, "$", and the 16-bit sum of the block, high
// byte first.
QByteArray quadroConfiguracao(const QByteArray& bloco)
{
    QByteArray quadro = "PRG";
    quint32 soma = 0;
    for (qsizetype i = 0; i < bloco.size(); ++i) {
        quadro.append(bloco[i]);
        // The cast keeps bytes above 7F from being added as negative numbers where char is signed.
        soma += static_cast<unsigned char>(bloco[i]);
        if ((i + 1) % 64 == 0 && i + 1 < bloco.size())
            quadro.append("######");
    }
    quadro.append('$');
    quadro.append(char((soma >> 8) & 0xFF)).append(char(soma & 0xFF));
    return quadro;
}

QByteArray blocoEmBranco()
{
    QByteArray bloco;
    for (int slot = 0; slot < 200; ++slot)
        bloco.append("0        ");
    return bloco;
}

TEST(TerminalSimulado, ConfiguracaoComChecksumCertoRecebeOk)
{
    TerminalSimulado terminal({}, {});
    QStringList eventos;
    const QByteArray quadro = quadroConfiguracao(blocoEmBranco());
    ASSERT_EQ(quadro.size(), 1974);
    EXPECT_EQ(quadro.right(2), QByteArray::fromHex("ED80"));
    // Delivered in pieces, as a serial line would.
    QByteArray resposta;
    // 1974 bytes make 20 pieces, the last one of 74. Joining the answers shows that "OK" comes
    // once and that incomplete pieces add nothing to it.
    for (qsizetype i = 0; i < quadro.size(); i += 100)
        resposta += terminal.receber(quadro.mid(i, 100), eventos);
    EXPECT_EQ(resposta, QByteArray("OK"));
    EXPECT_EQ(eventos, QStringList{QStringLiteral("PRG ok")});
}

TEST(TerminalSimulado, ConfiguracaoAlteradaRecebeEr)
{
    struct Caso {
        const char* nome;
        qsizetype posicao;
    };
    // One position for each part of the frame: 3 + 64 is the first "#", 1971 the "$" and 1973 the
    // low byte of the sum. Raising any of them by one must bring "ER".
    const Caso casos[] = {{"block byte", 10}, {"separator", 3 + 64}, {"dollar", 1971}, {"checksum", 1973}};
    for (const Caso& c : casos) {
        TerminalSimulado terminal({}, {});
        QStringList eventos;
        QByteArray quadro = quadroConfiguracao(blocoEmBranco());
        quadro[c.posicao] = char(quadro[c.posicao] + 1);
        EXPECT_EQ(terminal.receber(quadro, eventos), QByteArray("ER")) << c.nome;
    }
}

TEST(TerminalSimulado, GuardaRegistrosAteApagarEAcertaORelogio)
{
    TerminalSimulado terminal(gerarRegistros(3, "000123"), {});
    QStringList eventos;
    // "QTV" sent alone is answered by "OK", and the "DAD" after it by the bare stream. Sent
    // together, as further down, the "OK" comes first in the same answer.
    EXPECT_EQ(terminal.receber("QTV", eventos), QByteArray("OK"));
    const QByteArray fluxo = terminal.receber("DAD", eventos);
    EXPECT_EQ(fluxo, fluxoColeta(gerarRegistros(3, "000123")));
    terminal.receber(QByteArray(1, char(0xAA)), eventos);
    EXPECT_EQ(terminal.quantidadeRegistros(), 3) << "a verdict does not erase";

    // Each byte holds two decimal digits: 30 14 is read back as 14:30, and 05 03 26 20 as
    // 05/03/2026.
    EXPECT_EQ(terminal.receber("QTVCLK" + QByteArray::fromHex("30140605032620"), eventos), QByteArray("OK") + char(0xAA));
    EXPECT_EQ(terminal.relogio().toString(QStringLiteral("dd/MM/yyyy HH:mm")), QStringLiteral("05/03/2026 14:30"));

    EXPECT_EQ(terminal.receber("QTVRST", eventos), QByteArray("OK") + char(0xAA));
    EXPECT_EQ(terminal.quantidadeRegistros(), 0);
    EXPECT_EQ(terminal.receber("QTVDAD", eventos), QByteArray("OK"));
    EXPECT_TRUE(eventos.contains(QStringLiteral("DAD vazio")));
}

TEST(TerminalSimulado, SilenciosoNaoRespondeECorromperAlteraUmByte)
{
    QStringList eventos;
    TerminalSimulado mudo(gerarRegistros(3, "000123"), {true, -1});
    EXPECT_TRUE(mudo.receber("QTVDAD", eventos).isEmpty());

    TerminalSimulado corrompido(gerarRegistros(3, "000123"), {false, 9});
    // Skips the "OK" in front, so that index 9 counts from the start of the stream.
    const QByteArray fluxo = corrompido.receber("QTVDAD", eventos).mid(2);
    const QByteArray certo = fluxoColeta(gerarRegistros(3, "000123"));
    ASSERT_EQ(fluxo.size(), certo.size());
    // Byte 9 must differ and every other byte must match, so both a missing and an extra change
    // fail.
    for (qsizetype i = 0; i < certo.size(); ++i)
        EXPECT_EQ(fluxo[i] != certo[i], i == 9) << i;
}

TEST(DescricaoDeRegistros, LinhaInvalidaDizOndeEsta)
{
    QTemporaryDir pasta;
    const QString caminho =
        gravarArquivo(pasta.path(), QStringLiteral("r.txt"), "terminal 000555\n02/03/2026 06:30 A 00012345\n31/02/2026 06:30 A 00012345\n");
    try {
        lerDescricao(caminho);
        FAIL() << "an impossible date was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral(":3:"))) << e.what();
    }
}

} // namespace
