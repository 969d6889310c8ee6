#pragma once

#include "devicelink/protocol/link_engine.h"

#include <vantilink/exchange.h>

#include <QEventLoop>
#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <memory>

namespace vantilink {

class LinkWindow;

// One exchange over one serial port: owns the port, the 1000 ms timer, the
// waits and, in a GUI host, the link window. Port notifications, timer ticks
// and waits are all delivered by the event loop of the calling thread, so the
// engine never sees two events at once.
class LinkSession : public QObject, private LinkHost, private LinkClock {
    Q_OBJECT
public:
    LinkSession(const Pedido& pedido, ReceptorMensagens receptor);
    ~LinkSession() override;

    int executar();
    DesfechoColeta desfechoColeta() const { return desfechoColeta_; }

private:
    void iniciar();
    void aoReceber();

    // LinkHost
    void enviar(const QByteArray& bytes) override;
    void mostrarMensagem(const QString& linha) override;
    void limparMensagens() override;
    void avisar(const QString& texto) override;
    void indicarRecepcao(qsizetype bytes) override;
    void ligarTimer() override;
    void desligarTimer() override;
    void aguardar(int ms) override;
    void fechar() override;
    std::optional<QList<QByteArray>> lerLista() override;
    void processarColeta(const QByteArray& recebido) override;

    // LinkClock
    QDateTime agora() const override;

    Pedido pedido_;
    ReceptorMensagens receptor_;
    QSerialPort porta_;
    QTimer timer_;
    QTimer espera_;
    LinkEngine motor_;
    std::unique_ptr<LinkWindow> janela_;
    QEventLoop laco_;
    DesfechoColeta desfechoColeta_ = DesfechoColeta::NaoRecebida;
};

} // namespace vantilink
