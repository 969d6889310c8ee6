// In a Qt GUI host the exchange runs inside the link window: checked on a
// real window under the offscreen platform while the exchange runs.
#include "tests/devicelink/simulator.h"

#include <vantilink/vantilink.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

constexpr int Porta = 9;

struct Observacao {
    QString titulo;
    QSize tamanho;
    bool fechouDuranteTroca = false;
    qint64 respondeuEm = -1;
    QString memo;
};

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
    QObject::connect(&observador, &QTimer::timeout, [&] {
        QDialog* janela = janelaDeEnlace();
        if (!janela)
            return;
        obs.titulo = janela->windowTitle();
        obs.tamanho = janela->size();
        if (auto* memo = janela->findChild<QPlainTextEdit*>())
            obs.memo = memo->toPlainText();
        if (!tentouFechar && obs.memo.contains(QStringLiteral("Enviando pedido"))) {
            tentouFechar = true;
            janela->close();
            janela->reject();
            obs.fechouDuranteTroca = !janela->isVisible();
        }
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
    ASSERT_GE(obs.respondeuEm, 0);
    // 1000 ms after the success line, then 1500 ms before the window closes.
    EXPECT_GE(fim - obs.respondeuEm, 2300);
    EXPECT_EQ(janelaDeEnlace(), nullptr);
}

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
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
