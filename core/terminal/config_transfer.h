#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;
class QTimer;

namespace quarvo {

// Sends a configuration block to the terminal in a "PRG" frame, straight
// through the serial port (9600 8N1, DTR and RTS off), and waits for its
// "OK". The answer time counts from the moment the frame has left the line:
// once written, plus its own time on the wire. The port stays open after an
// answer, for the next sending; a time-out closes it.
class EnvioConfiguracao : public QObject {
    Q_OBJECT
public:
    enum class Desfecho { Enviado, Recusado, SemResposta };

    explicit EnvioConfiguracao(QObject* pai = nullptr);
    ~EnvioConfiguracao() override;

    // Closes the port if open, opens port N (resolved as the link library
    // does) and writes the frame. False, with the port's error text, when
    // the port cannot be opened or written; nothing is sent then.
    bool enviar(int porta, const QByteArray& bloco, const QString& pastaPrograma);
    void fechar();
    bool aguardando() const { return aguardando_; }
    QString erro() const { return erro_; }

    // Sends and waits in a local event loop (command line).
    Desfecho enviarEAguardar(int porta, const QByteArray& bloco, const QString& pastaPrograma, bool& portaAbriu);

    // How long the terminal may take to answer after the frame's last byte.
    static constexpr int EsperaPorResposta = 1000;
    // Time on the wire at 9600 baud, 10 bits a byte.
    static int tempoNaLinha(qsizetype bytes) { return int((bytes * 10 * 1000 + 9599) / 9600); }

    static QString mensagemDoDesfecho(Desfecho desfecho, const QString& sucesso, const QString& falha);
    static const QString MensagemSemResposta;

Q_SIGNALS:
    void concluido(quarvo::EnvioConfiguracao::Desfecho desfecho);

private:
    void escrito(qint64 bytes);
    void recebido();
    void expirou();
    void concluir(Desfecho desfecho);

    QSerialPort* porta_;
    QTimer* espera_;
    QByteArray resposta_;
    qint64 faltaEscrever_ = 0;
    qsizetype tamanhoQuadro_ = 0;
    bool aguardando_ = false;
    QString erro_;
};

} // namespace quarvo
