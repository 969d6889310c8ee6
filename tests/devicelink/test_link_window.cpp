// In a Qt GUI host the exchange runs inside the link window: checked on a
// real window under the offscreen platform while the exchange runs.
#include "tests/devicelink/simulator.h"

#include <vantilink/vantilink.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>

namespace {

constexpr int Porta = 9;

// Keeps what the polling timer last saw, because the window is already gone when the export
// returns. A respondeuEm of -1 means that the answer line was never seen.
struct Observacao {
    QString titulo;
    QSize tamanho;
    bool fechouDuranteTroca = false;
    qint64 respondeuEm = -1;
    QString memo;
};

// Gives the first visible top-level dialog, or null when there is none. Hidden dialogs are passed
// over, so a closed window is not mistaken for an open one.
QDialog* janelaDeEnlace()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

TEST(JanelaDeEnlace, MostraAsMensagensSemAcentosEFicaAbertaAteOFim)
{
    Simulador sim({});
    mapearPorta(Porta, sim.dispositivo());

    Observacao obs;
    QElapsedTimer relogio;
    QTimer observador;
    bool tentouFechar = false;
    // Runs while QV_TestarCom is still blocking, since the exchange keeps the event loop of this
    // thread going. This is the only way for the test to look at the open window.
    QObject::connect(&observador, &QTimer::timeout, [&] {
        QDialog* janela = janelaDeEnlace();
        if (!janela)
            return;
        obs.titulo = janela->windowTitle();
        obs.tamanho = janela->size();
        if (auto* memo = janela->findChild<QPlainTextEdit*>())
            obs.memo = memo->toPlainText();
        // Tried once, as soon as the request line shows. close and reject are separate ways out of
        // a QDialog, and the window has to withstand both.
        if (!tentouFechar && obs.memo.contains(QStringLiteral("Enviando pedido"))) {
            tentouFechar = true;
            janela->close();
            janela->reject();
            obs.fechouDuranteTroca = !janela->isVisible();
        }
        // Only the first sighting is kept, since it marks the start of the final waits.
        if (obs.respondeuEm < 0 && obs.memo.contains(QStringLiteral("Relogio esta respondendo"))) {
            obs.respondeuEm = relogio.elapsed();
            janela->grab().save(QDir(pastaDoTeste()).filePath(QStringLiteral("janela-enlace.png")));
        }
    });
    observador.start(20);
    relogio.start();
    const int resultado = QV_TestarCom(Porta);
    const qint64 fim = relogio.elapsed();

    EXPECT_EQ(resultado, 0);
    EXPECT_EQ(obs.titulo, QStringLiteral("Vantilink - Comunicação"));
    EXPECT_EQ(obs.tamanho, QSize(385, 157));
    EXPECT_TRUE(tentouFechar);
    EXPECT_FALSE(obs.fechouDuranteTroca) << "the window refuses to close while busy";
    EXPECT_EQ(obs.memo.toStdString(), "Enviando pedido de teste de comunicacao...\nRelogio esta respondendo");
    // Stops the test if the line was never seen, as the -1 would make the time check below pass
    // without proof.
    ASSERT_GE(obs.respondeuEm, 0);
    // 1000 ms after the success line, then 1500 ms before the window closes.
    EXPECT_GE(fim - obs.respondeuEm, 2300);
    EXPECT_EQ(janelaDeEnlace(), nullptr);
}

// The flags and sizes are copied while the window is up. If it never showed, the flags would stay
// empty and the first check would fail.
TEST(JanelaDeEnlace, SemMinimizarNemMaximizarETamanhoFixo)
{
    Simulador sim({});
    mapearPorta(Porta, sim.dispositivo());
    Qt::WindowFlags bandeiras;
    QSize minimo, maximo;
    QTimer observador;
    QObject::connect(&observador, &QTimer::timeout, [&] {
        if (QDialog* janela = janelaDeEnlace()) {
            bandeiras = janela->windowFlags();
            minimo = janela->minimumSize();
            maximo = janela->maximumSize();
        }
    });
    observador.start(20);
    EXPECT_EQ(QV_TestarCom(Porta), 0);
    // The mask separates the kind of window from the button hints stored in the same value.
    EXPECT_EQ(bandeiras & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(bandeiras & Qt::CustomizeWindowHint);
    EXPECT_TRUE(bandeiras & Qt::WindowTitleHint);
    for (Qt::WindowType botao : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint})
        EXPECT_FALSE(bandeiras & botao) << std::hex << int(botao);
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(minimo, QSize(385, 157));
    EXPECT_EQ(maximo, QSize(385, 157));
}

// A long collection shows how much has come in next to the indicator.
TEST(JanelaDeEnlace, ColetaMostraOsBytesRecebidos)
{
    // The paced rate stretches the transfer, so that the 10 ms poll can catch several different
    // counts.
    Simulador sim({QStringLiteral("--gerar"), QStringLiteral("60"), QStringLiteral("--ritmo")});
    mapearPorta(Porta, sim.dispositivo());
    QStringList contagens;
    QTimer observador;
    QObject::connect(&observador, &QTimer::timeout, [&] {
        // A count is stored only when it differs from the last one. While the list is empty,
        // value(-1) gives an empty string, so the first count is accepted without a special case.
        if (QDialog* janela = janelaDeEnlace())
            if (auto* recebidos = janela->findChild<QLabel*>(QStringLiteral("recebidos"));
                recebidos && !recebidos->text().isEmpty() && contagens.value(contagens.size() - 1) != recebidos->text()) {
                contagens.append(recebidos->text());
                // True for one new count only, so a single picture is saved in mid-collection.
                if (contagens.size() == 10) {
                    QDir().mkpath(QStringLiteral(CAPTURAS));
                    janela->grab().save(QStringLiteral(CAPTURAS "/janela-enlace-coletando.png"));
                }
            }
    });
    observador.start(10);
    const QString arquivo = QDir(pastaDoTeste()).filePath(QStringLiteral("coleta-contada.txt"));
    // Clears the file of an earlier run.
    QFile::remove(arquivo);
    EXPECT_EQ(QV_Coletar(Porta, QFile::encodeName(arquivo).constData()), 0);
    ASSERT_GE(contagens.size(), 2) << "the count moves while the records arrive";
    const QRegularExpression formato(QStringLiteral("^([0-9.]+) bytes recebidos$"));
    qlonglong anterior = 0;
    for (const QString& texto : contagens) {
        const QRegularExpressionMatch m = formato.match(texto);
        ASSERT_TRUE(m.hasMatch()) << texto.toStdString();
        // The dots separate thousands and must go before the conversion: "1.234" is read as 1234.
        const qlonglong bytes = QString(m.captured(1)).remove(QLatin1Char('.')).toLongLong();
        EXPECT_GT(bytes, anterior) << "never goes back";
        anterior = bytes;
    }
    // The final count must exceed 300 bytes, a low floor of five bytes per record.
    EXPECT_GT(anterior, 60 * 5) << "sixty records' worth: " << contagens.join(QLatin1Char(',')).toStdString();
}

// The window may open and close between two polls, so both never seeing it and seeing it with no
// text are accepted.
TEST(JanelaDeEnlace, PortaQueNaoAbreFechaAJanelaSemMensagem)
{
    mapearPorta(Porta + 1, QDir(pastaDoTeste()).filePath(QStringLiteral("sem-porta")));
    QString memo = QStringLiteral("<sem janela>");
    QTimer observador;
    QObject::connect(&observador, &QTimer::timeout, [&] {
        if (QDialog* janela = janelaDeEnlace())
            if (auto* m = janela->findChild<QPlainTextEdit*>())
                memo = m->toPlainText();
    });
    observador.start(5);
    EXPECT_EQ(QV_Coletar(Porta + 1, "/tmp/nunca-gravado.txt"), 2);
    EXPECT_TRUE(memo == QStringLiteral("<sem janela>") || memo.isEmpty()) << memo.toStdString();
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/nunca-gravado.txt")));
}

} // namespace

int main(int argc, char** argv)
{
    // Real windows without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform when this object is built, so the variable has to be set before. A
    // value already present in the environment is kept.
    QApplication app(argc, argv);
    // Fixes the grouping of numbers to the Brazilian dot, which the pattern for the byte count
    // expects whatever the machine's own locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
