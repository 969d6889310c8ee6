// Key identifiers from 1-Wire ROMs, and reading keys from a real owserver.
#include "core/terminal/ibutton.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace quarvo;

// Checks how a 1-Wire ROM becomes a key identifier, then runs LeitorIButton against a live
// owserver with simulated devices. The full identifier is the six serial bytes between family and
// CRC in reverse order, and the short one is its last five digits. For the reader tests,
// ServidorOw keeps the server process alive while lerChaves turns the event loop until a key
// arrives or the time is up. Warnings are left in avisosDoUltimoLeitor, which the next lerChaves
// call clears.
TEST(IdentificadorIButton, DaRomComoOColetorInforma)
{
    // The conversion does not check the CRC: this ROM ends in C8, which romDeIButton rejects in
    // the next test.
    const IdentificadorIButton id = identificadorDaRom(QByteArray::fromHex("015A4B3C2D1E0FC8"));
    EXPECT_EQ(id.completo, QStringLiteral("0F1E2D3C4B5A"));
    EXPECT_EQ(id.curto, QStringLiteral("C4B5A"));
}

TEST(IdentificadorIButton, RomMalLidaOuDeOutraFamiliaNaoEhIdentificador)
{
    const QByteArray exemplo = QByteArray::fromHex("015A4B3C2D1E0F");
    // C8 is not this ROM's CRC-8 (EA is): a reading with C8 is a misread.
    EXPECT_EQ(crc8Dallas(exemplo), 0xEA);
    EXPECT_FALSE(romDeIButton(exemplo + char(0xC8)));
    EXPECT_TRUE(romDeIButton(exemplo + char(0xEA)));
    const QByteArray termometro = QByteArray::fromHex("105A4B3C2D1E0F");
    // The CRC is right for these bytes, so the family code is the only reason left to refuse them.
    EXPECT_FALSE(romDeIButton(termometro + char(crc8Dallas(termometro)))); // family 10
    EXPECT_FALSE(romDeIButton(QByteArray::fromHex("015A4B")));
    EXPECT_FALSE(identificadorDoEndereco(QStringLiteral("01000001FE0000")));
    // Sixteen characters, the right length, but the last two are not hexadecimal digits.
    EXPECT_FALSE(identificadorDoEndereco(QStringLiteral("01000001FE0000ZZ")));
    // The serial bytes 00 00 01 FE 00 00 reversed give 0000FE010000.
    const auto doOwfs = identificadorDoEndereco(QStringLiteral("01000001FE0000CB"));
    ASSERT_TRUE(doOwfs);
    EXPECT_EQ(doOwfs->completo, QStringLiteral("0000FE010000"));
    EXPECT_EQ(doOwfs->curto, QStringLiteral("10000"));
}

namespace {

// owserver with simulated devices on a free loopback port.
class ServidorOw {
public:
    explicit ServidorOw(const QString& dispositivos)
    {
        QTcpServer livre;
        livre.listen(QHostAddress::LocalHost);
        // The address is taken while the probe server still holds the port; closing it then frees
        // the port for owserver.
        endereco_ = QStringLiteral("127.0.0.1:%1").arg(livre.serverPort());
        livre.close();
        // The sbin folder is often missing from a user's PATH, so both folders are searched by
        // name before falling back to the plain program name.
        const QString programa =
            QStandardPaths::findExecutable(QStringLiteral("owserver"), {QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin")});
        // In the foreground owserver stays a child of this process, so the destructor can end it.
        processo_.start(programa.isEmpty() ? QStringLiteral("owserver") : programa,
                        {QStringLiteral("--foreground"), QStringLiteral("-p"), endereco_, QStringLiteral("--tester=") + dispositivos});
        EXPECT_TRUE(processo_.waitForStarted(5000)) << "owserver did not start";
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, livre.serverPort());
            if (s.waitForConnected(100))
                break;
        }
    }
    ~ServidorOw()
    {
        processo_.terminate();
        processo_.waitForFinished(3000);
    }
    QString endereco() const { return endereco_; }

private:
    QProcess processo_;
    QString endereco_;
};

QStringList avisosDoUltimoLeitor;

QStringList lerChaves(const QString& servidor, int ms)
{
    QStringList lidas;
    avisosDoUltimoLeitor.clear();
    LeitorIButton leitor(servidor);
    // Both signals are connected before start(), so nothing sent early is lost. The lists they
    // fill outlive leitor, which is destroyed first.
    QObject::connect(&leitor, &LeitorIButton::lido, [&](const QString& completo, const QString& curto) { lidas << completo + u'/' + curto; });
    QObject::connect(&leitor, &LeitorIButton::semServidor, [](const QString& aviso) { avisosDoUltimoLeitor << aviso; });
    leitor.start();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && lidas.isEmpty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    return lidas;
}

} // namespace

TEST(LeitorIButton, LeUmaChaveDoOwserver)
{
    ServidorOw servidor(QStringLiteral("01"));
    const QStringList lidas = lerChaves(servidor.endereco(), 8000);
    ASSERT_EQ(lidas.size(), 1);
    // owserver's tester device /01.000001FE0000 has the ROM 01000001FE0000CB.
    EXPECT_EQ(lidas.first(), QStringLiteral("0000FE010000/10000"));
    EXPECT_TRUE(avisosDoUltimoLeitor.isEmpty());
}

TEST(LeitorIButton, DispositivoQueNaoEhIButtonEhIgnorado)
{
    ServidorOw servidor(QStringLiteral("10"));
    // No key ends the wait early, so the reader gets the full 2500 ms to report one wrongly.
    EXPECT_TRUE(lerChaves(servidor.endereco(), 2500).isEmpty());
}

TEST(LeitorIButton, SemServidorNaoTravaAoParar)
{
    QTcpServer livre;
    livre.listen(QHostAddress::LocalHost);
    const QString servidor = QStringLiteral("127.0.0.1:%1").arg(livre.serverPort());
    livre.close();
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(lerChaves(servidor, 1500).isEmpty());
    // The wait takes 1500 ms; the rest of the limit is what destroying the reader may take.
    EXPECT_LT(t.elapsed(), 4000);
    EXPECT_EQ(avisosDoUltimoLeitor, QStringList{mensagemSemServidorOw(servidor)}) << "said once, though the reader kept knocking";
}
