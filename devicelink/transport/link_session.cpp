/*
 * Connects the protocol engine to a real serial port, Qt timers and either a window or a plain
 * event loop. executar() blocks in that window or loop, and iniciar() opens the port once it is
 * running. From then on received bytes, ticks and ended waits go into the engine, which answers
 * through the LinkHost methods to send, show, wait or close. fechar() ends the loop, and
 * executar() returns the engine's result.
 */
#include "devicelink/transport/link_session.h"

#include "devicelink/collection/collection_files.h"
#include "devicelink/protocol/accents.h"
#include "devicelink/window/link_window.h"

#include <vantilink/ports.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>

#include <cstdio>

namespace vantilink {

namespace {

constexpr int IntervaloTimerMs = 1000;

// A window only where widgets may live: a GUI application, on its thread.
bool hospedeGrafico()
{
    // The cast gives null for a console application or when there is no application object, and
    // the session then runs without a window.
    const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

// Turns the two outputs of the collection processing into callbacks, so that its texts and bytes
// take the session's own paths.
class SaidaDaSessao : public SaidaColeta {
public:
    SaidaDaSessao(std::function<void(const QString&)> mostrar, std::function<void(const QByteArray&)> enviar)
        : mostrar_(std::move(mostrar)), enviar_(std::move(enviar))
    {}
    void mostrar(const QString& texto) override { mostrar_(texto); }
    void enviar(const QByteArray& bytes) override { enviar_(bytes); }

private:
    std::function<void(const QString&)> mostrar_;
    std::function<void(const QByteArray&)> enviar_;
};

} // namespace

LinkSession::LinkSession(const Pedido& pedido, ReceptorMensagens receptor)
    : pedido_(pedido), receptor_(std::move(receptor)), motor_(pedido.modo, *this, *this)
{
    // Settled here because iniciar() needs the folder to find the ini with the port entries.
    if (pedido_.pastaPrograma.isEmpty())
        pedido_.pastaPrograma = pastaDoPrograma();

    timer_.setInterval(IntervaloTimerMs);
    connect(&timer_, &QTimer::timeout, this, [this] { motor_.tick(); });
    // One wait must lead to one continuar(), so the timer may not repeat.
    espera_.setSingleShot(true);
    connect(&espera_, &QTimer::timeout, this, [this] { motor_.continuar(); });
    connect(&porta_, &QSerialPort::readyRead, this, &LinkSession::aoReceber);

    if (hospedeGrafico()) {
        // The window asks the engine whether it may close. janela_ is declared after motor_ and so
        // destroyed before it, which keeps the captured engine valid.
        janela_ = std::make_unique<LinkWindow>([this] { return motor_.podeFechar(); }, QApplication::activeWindow());
        connect(janela_.get(), &LinkWindow::mostrada, this, &LinkSession::iniciar);
    }
}

LinkSession::~LinkSession()
{
    if (porta_.isOpen()) {
        // Gives bytes still in the buffer up to one second to leave before the port closes.
        porta_.waitForBytesWritten(1000);
        porta_.close();
    }
}

int LinkSession::executar()
{
    if (janela_) {
        janela_->exec();
    } else {
        // Started from inside the loop: if the port fails to open, fechar() calls quit(), which
        // has no effect on a loop not yet running, and exec() would then never return.
        QTimer::singleShot(0, this, &LinkSession::iniciar);
        laco_.exec();
    }
    return motor_.resultado();
}

void LinkSession::iniciar()
{
    porta_.setPortName(caminhoPorta(pedido_.porta, pedido_.pastaPrograma));
    if (!porta_.open(QIODevice::ReadWrite)) {
        motor_.portaNaoAbriu();
        return;
    }
    porta_.setBaudRate(QSerialPort::Baud9600);
    porta_.setDataBits(QSerialPort::Data8);
    porta_.setParity(QSerialPort::NoParity);
    porta_.setStopBits(QSerialPort::OneStop);
    porta_.setFlowControl(QSerialPort::NoFlowControl);
    // Pseudo-terminals have no modem lines; a refusal here is harmless.
    porta_.setDataTerminalReady(false);
    porta_.setRequestToSend(false);
    // Forgets an error left by the line settings above, and the next call drops bytes that were
    // waiting before the exchange.
    porta_.clearError();
    porta_.clear();
    motor_.portaAberta();
}

void LinkSession::aoReceber()
{
    QList<QByteArray> blocos;
    // Empties the port's buffer, so that one notification reaches the engine as one set of blocks.
    while (porta_.bytesAvailable() > 0)
        blocos.append(porta_.readAll());
    motor_.receber(blocos);
}

void LinkSession::enviar(const QByteArray& bytes)
{
    porta_.write(bytes);
    // Starts the writing at once instead of waiting for the event loop; what does not fit stays
    // buffered.
    porta_.flush();
}

void LinkSession::mostrarMensagem(const QString& linha)
{
    if (janela_)
        janela_->mostrar(linha);
    // A receiver gets the line in addition to the window. stderr is used only when there is
    // neither.
    if (receptor_) {
        receptor_(linha);
    } else if (!janela_) {
        std::fprintf(stderr, "%s\n", linha.toLocal8Bit().constData());
        std::fflush(stderr);
    }
}

void LinkSession::limparMensagens()
{
    if (janela_)
        janela_->limpar();
}

void LinkSession::avisar(const QString& texto)
{
    if (janela_)
        QMessageBox::warning(janela_.get(), QStringLiteral("Aviso"), texto);
    else
        mostrarMensagem(texto);
}

void LinkSession::indicarRecepcao(qsizetype bytes)
{
    if (janela_)
        janela_->indicarRecepcao(bytes, motor_.recebido().size());
}

void LinkSession::ligarTimer()
{
    timer_.start();
}

void LinkSession::desligarTimer()
{
    timer_.stop();
}

void LinkSession::aguardar(int ms)
{
    // Starting a timer that is running restarts it, which matches the engine's single pending
    // step.
    espera_.start(ms);
}

void LinkSession::fechar()
{
    // Both timers stop first, so the engine gets no tick or end of wait after closing.
    timer_.stop();
    espera_.stop();
    if (janela_)
        janela_->encerrar();
    else
        laco_.quit();
}

std::optional<QList<QByteArray>> LinkSession::lerLista()
{
    QFile arquivo(pedido_.arquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    QList<QByteArray> linhas;
    while (!arquivo.atEnd()) {
        QByteArray linha = arquivo.readLine();
        // Removes either kind of line ending: "ABCDE\r\n" becomes "ABCDE". Blank lines stay in the
        // list and are later sent as records of five spaces.
        while (linha.endsWith('\n') || linha.endsWith('\r'))
            linha.chop(1);
        linhas.append(linha);
    }
    return linhas;
}

void LinkSession::processarColeta(const QByteArray& recebido)
{
    // These texts do not pass through the engine's mostrar(), so their accents are replaced here.
    SaidaDaSessao saida([this](const QString& t) { mostrarMensagem(removerAcentos(t)); }, [this](const QByteArray& b) { enviar(b); });
    // Gives the leading digits of the year: 2024 / 100 = 20.
    const int seculo = agora().date().year() / 100;
    // The dump and the error file go beside the collection file: a folder
    // the host can write, which its executable's folder may not be.
    const QString pastaDiagnostico = QFileInfo(pedido_.arquivo).absolutePath();
    // The namespace is spelled out because the member of the same name hides the free function.
    // The outcome is kept for desfechoColeta(), apart from the engine's result.
    desfechoColeta_ = vantilink::processarColeta(recebido, {pedido_.arquivo, pastaDiagnostico}, seculo, saida);
}

QDateTime LinkSession::agora() const
{
    return QDateTime::currentDateTime();
}

} // namespace vantilink
