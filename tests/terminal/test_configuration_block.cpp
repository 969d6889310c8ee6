// The configuration block and its "PRG" frame, the terminal's texts, and the
// port list of the options window.
#include "core/terminal/configuration_block.h"

#include <vantilink/ports.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quarvo;

namespace {

// Checks the layout of the configuration block and of the frame around it, then the conversion of
// texts to terminal bytes and the listing of ports. Items go through montarBloco into nine-byte
// slots, one byte of origin and eight of text, and quadroPrg wraps the finished block for sending.
// This helper cuts one slot out of a block; maps and orders count from 1, so map 2 order 1 starts
// at (1 * 10 + 0) * 9 = 90.
QByteArray slot(const QByteArray& bloco, int mapa, int ordem)
{
    return bloco.mid(((mapa - 1) * ItensPorMapa + (ordem - 1)) * BytesPorItem, BytesPorItem);
}

} // namespace

TEST(BlocoDeConfiguracao, UmBlocoEmBrancoTemOsSlotsVaziosESomaED80)
{
    const QByteArray bloco = blocoEmBranco();
    ASSERT_EQ(bloco.size(), 1800);
    for (int m = 1; m <= 20; ++m)
        for (int o = 1; o <= 10; ++o)
            ASSERT_EQ(slot(bloco, m, o), QByteArray("0        "));
    // A blank slot adds 48 for the "0" and 8 * 32 for the spaces, 304 in all, and 200 slots give
    // 60800, which is ED80 in hexadecimal.
    EXPECT_EQ(somaDoBloco(bloco), 60800);
    const QByteArray quadro = quadroPrg(bloco);
    // 3 bytes of "PRG", 1800 of block, 28 separators of 6, the "$" and 2 bytes of sum make 1974.
    ASSERT_EQ(quadro.size(), 1974);
    EXPECT_EQ(quadro.right(2), QByteArray("\xED\x80", 2));
}

TEST(BlocoDeConfiguracao, MapasUmEDoisComTresItensOcupamOsSlotsUmATresEOnzeATreze)
{
    QList<ItemConfiguracao> itens;
    for (int m = 1; m <= 2; ++m)
        for (int o = 1; o <= 3; ++o)
            itens.append({m, o, o == 1 ? QStringLiteral("F") : QStringLiteral("C"), QStringLiteral("M%1I%2").arg(m).arg(o)});
    const BlocoConfiguracao bloco = montarBloco(itens);
    EXPECT_TRUE(bloco.avisos.isEmpty());
    int preenchidos = 0;
    // Counting over all 200 slots shows that the six items landed nowhere else; the checks after
    // it pin the first and last slot of each map.
    for (int i = 0; i < 200; ++i)
        if (bloco.bytes.mid(i * 9, 9) != QByteArray("0        "))
            ++preenchidos;
    EXPECT_EQ(preenchidos, 6);
    EXPECT_EQ(bloco.bytes.mid(0, 9), QByteArray("FM1I1    "));
    EXPECT_EQ(bloco.bytes.mid(2 * 9, 9), QByteArray("CM1I3    "));
    EXPECT_EQ(bloco.bytes.mid(10 * 9, 9), QByteArray("FM2I1    "));
    EXPECT_EQ(bloco.bytes.mid(12 * 9, 9), QByteArray("CM2I3    "));
}

TEST(BlocoDeConfiguracao, OQuadroIntercalaSeparadoresEFechaComASoma)
{
    QList<ItemConfiguracao> itens = {{1, 1, QStringLiteral("F"), QStringLiteral("VEICU")}};
    const QByteArray bloco = montarBloco(itens).bytes;
    EXPECT_EQ(slot(bloco, 1, 1), QByteArray("FVEICU   "));
    const QByteArray quadro = quadroPrg(bloco);
    ASSERT_EQ(quadro.size(), TamanhoQuadroPrg);
    EXPECT_TRUE(quadro.startsWith("PRG"));
    // Block byte 64 is followed by the separator, then byte 65.
    EXPECT_EQ(quadro.mid(3, 64), bloco.left(64));
    EXPECT_EQ(quadro.mid(3 + 64, 6), QByteArray("######"));
    EXPECT_EQ(quadro.mid(3 + 70, 64), bloco.mid(64, 64));
    // 1800 / 64 leaves 28 full groups and a rest of 8 bytes, so the last separator comes before
    // that rest. The count works because this block holds no "#" of its own.
    EXPECT_EQ(quadro.count("######"), 28);
    EXPECT_EQ(quadro.at(quadro.size() - 3), '$');
    // The sum covers the block alone, without "PRG", separators or "$", and travels high byte
    // first.
    const quint16 soma = somaDoBloco(bloco);
    EXPECT_EQ(quint8(quadro.at(quadro.size() - 2)), soma >> 8);
    EXPECT_EQ(quint8(quadro.at(quadro.size() - 1)), soma & 0xFF);
}

TEST(BlocoDeConfiguracao, MapasEOrdensForaDoColetorSaoAvisadosENaoEnviados)
{
    const BlocoConfiguracao bloco = montarBloco({{21, 1, QStringLiteral("C"), QStringLiteral("X")},
                                                 {3, 11, QStringLiteral("C"), QStringLiteral("Y")},
                                                 {3, 1, QStringLiteral("C"), QStringLiteral("Z")}});
    // Comparing with a block built from the valid item alone proves that the two rejected items
    // left no trace in the bytes.
    EXPECT_EQ(bloco.bytes, montarBloco({{3, 1, QStringLiteral("C"), QStringLiteral("Z")}}).bytes);
    ASSERT_EQ(bloco.avisos.size(), 2);
    EXPECT_TRUE(bloco.avisos[0].contains(QStringLiteral("21"))) << bloco.avisos[0].toStdString();
    EXPECT_TRUE(bloco.avisos[1].contains(QStringLiteral("mapa 3 ordem 11"))) << bloco.avisos[1].toStdString();
}

TEST(BlocoDeConfiguracao, OPrimeiroItemDeUmSlotRepetidoFicaEOSemOrigemEhTeclado)
{
    // The first item has no origin and is stored as "C"; the second, aimed at the same slot, does
    // not overwrite it.
    const QByteArray bloco = montarBloco({{2, 4, QString(), QStringLiteral("A")}, {2, 4, QStringLiteral("F"), QStringLiteral("B")}}).bytes;
    EXPECT_EQ(slot(bloco, 2, 4), QByteArray("CA       "));
}

TEST(TextoDoTerminal, UmByteParaCadaCaractere)
{
    const struct {
        const char16_t* texto;
        QByteArray esperado;
    } casos[] = {
        {u"KM", "KM      "}, {u"AÇÃO", "ACAO    "}, {u"ÓLEO-DIESEL", "OLEO-DIE"}, {u"Ω€X", "  X     "}, {u"", "        "}, {u"A\tB", "A B     "},
    };
    for (const auto& c : casos)
        EXPECT_EQ(textoDoTerminal(QString::fromUtf16(c.texto), 8), c.esperado) << QString::fromUtf16(c.texto).toStdString();
}

TEST(ListaDePortas, ChavesDoArquivoDeEnlaceComTodosOsDigitos)
{
    QTemporaryDir pasta;
    QFile ini(pasta.filePath(QStringLiteral("vantilink.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // COM10 stands before COM3 both here and in alphabetical order, so the position check below
    // passes only if ports are ordered by number.
    ini.write("[PORTAS]\nCOM10=/dev/ttyUSB1\nCOM3=/dev/ttyUSB0\nLPT1=/dev/lp0\nCOMX=/dev/null\n");
    ini.close();
    const QStringList portas = vantilink::listaDePortas(pasta.path());
    EXPECT_TRUE(portas.contains(QStringLiteral("COM3")));
    EXPECT_TRUE(portas.contains(QStringLiteral("COM10")));
    EXPECT_FALSE(portas.contains(QStringLiteral("LPT1")));
    EXPECT_FALSE(portas.contains(QStringLiteral("COMX")));
    EXPECT_LT(portas.indexOf(QStringLiteral("COM3")), portas.indexOf(QStringLiteral("COM10")));
    EXPECT_EQ(vantilink::numeroDaPorta(QStringLiteral("COM10")), 10);
    // Zero means that the name holds no usable port number.
    EXPECT_EQ(vantilink::numeroDaPorta(QStringLiteral("COM")), 0);
    EXPECT_EQ(vantilink::numeroDaPorta(QStringLiteral("/dev/ttyS0")), 0);
}
