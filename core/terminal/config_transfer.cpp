/*
 * Sends a configuration block over the serial port and reports through the concluido signal how
 * the terminal answered. The sending call opens the port and queues the frame; the rest happens in
 * the event loop, where written bytes are counted down, the answer timer is started and incoming
 * bytes are matched against "OK". The flag aguardando_ marks an exchange in progress, and the
 * handlers for written and received bytes act on the exchange only while it is set. Command-line
 * callers get the same path wrapped in a local event loop.
 */
#include "core/terminal/config_transfer.h"

#include "core/terminal/configuration_block.h"

#include <vantilink/ports.h>

#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>

namespace quarvo {

using namespace Qt::StringLiterals;

const QString EnvioConfiguracao::MensagemSemResposta = u"Falha ao enviar configurações. Sem resposta do terminal"_s;

EnvioConfiguracao::EnvioConfiguracao(QObject* pai) : QObject(pai), porta_(new QSerialPort(this)), espera_(new QTimer(this))
{
    espera_->setSingleShot(true);
    connect(porta_, &QSerialPort::bytesWritten, this, &EnvioConfiguracao::escrito);
    connect(porta_, &QSerialPort::readyRead, this, &EnvioConfiguracao::recebido);
    connect(espera_, &QTimer::timeout, this, &EnvioConfiguracao::expirou);
}

EnvioConfiguracao::~EnvioConfiguracao()
{
    fechar();
}

void EnvioConfiguracao::fechar()
{
    espera_->stop();
    aguardando_ = false;
    if (porta_->isOpen())
        porta_->close();
}

bool EnvioConfiguracao::enviar(int porta, const QByteArray& bloco, const QString& pastaPrograma)
{
    // Drops any exchange still in progress, without a signal for it, and clears what was left of
    // the previous answer.
    fechar();
    erro_.clear();
    resposta_.clear();
    porta_->setPortName(vantilink::caminhoPorta(porta, pastaPrograma));
    if (!porta_->open(QIODevice::ReadWrite)) {
        // When the link library has a permission message for this port, it replaces the port's own
        // error text.
        const QString falta = vantilink::faltaDePermissao(porta, pastaPrograma);
        erro_ = falta.isEmpty() ? u"Não foi possível abrir a porta %1: %2"_s.arg(vantilink::nomePorta(porta), porta_->errorString()) : falta;
        return false;
    }
    porta_->setBaudRate(QSerialPort::Baud9600);
    porta_->setDataBits(QSerialPort::Data8);
    porta_->setParity(QSerialPort::NoParity);
    porta_->setStopBits(QSerialPort::OneStop);
    porta_->setFlowControl(QSerialPort::NoFlowControl);
    porta_->setDataTerminalReady(false);
    porta_->setRequestToSend(false);
    porta_->clear();

    const QByteArray quadro = quadroPrg(bloco);
    tamanhoQuadro_ = quadro.size();
    // The counters and the flag are set before writing because escrito ignores bytes reported
    // while aguardando_ is false.
    faltaEscrever_ = quadro.size();
    aguardando_ = true;
    if (porta_->write(quadro) != quadro.size()) {
        erro_ = u"Não foi possível escrever na porta %1: %2"_s.arg(vantilink::nomePorta(porta), porta_->errorString());
        fechar();
        return false;
    }
    return true;
}

// The driver has the whole frame: the answer time starts once it has also
// crossed the line.
void EnvioConfiguracao::escrito(qint64 bytes)
{
    if (!aguardando_ || faltaEscrever_ <= 0)
        return;
    faltaEscrever_ -= bytes;
    // A full frame of 1974 bytes takes 2057 ms on the line (2056.25 rounded up), so with
    // EsperaPorResposta the timer runs for 3057 ms.
    if (faltaEscrever_ <= 0)
        espera_->start(tempoNaLinha(tamanhoQuadro_) + EsperaPorResposta);
}

void EnvioConfiguracao::recebido()
{
    // Reading comes before the check so that bytes arriving outside an exchange are discarded and
    // cannot be taken for a later answer.
    const QByteArray chegou = porta_->readAll();
    if (!aguardando_)
        return;
    resposta_ += chegou;
    if (resposta_ == "OK")
        concluir(Desfecho::Enviado);
    else if (!QByteArray("OK").startsWith(resposta_))
        concluir(Desfecho::Recusado);
}

void EnvioConfiguracao::expirou()
{
    fechar();
    Q_EMIT concluido(Desfecho::SemResposta);
}

void EnvioConfiguracao::concluir(Desfecho desfecho)
{
    espera_->stop();
    aguardando_ = false;
    // The signal goes out last, with the exchange already ended, so a receiver may start another
    // sending from its slot.
    Q_EMIT concluido(desfecho);
}

EnvioConfiguracao::Desfecho EnvioConfiguracao::enviarEAguardar(int porta, const QByteArray& bloco, const QString& pastaPrograma, bool& portaAbriu)
{
    // This value also comes back when the port did not open; portaAbriu tells the two cases apart.
    Desfecho fim = Desfecho::SemResposta;
    QEventLoop laco;
    const auto conexao = connect(this, &EnvioConfiguracao::concluido, &laco, [&](Desfecho d) {
        fim = d;
        laco.quit();
    });
    portaAbriu = enviar(porta, bloco, pastaPrograma);
    if (portaAbriu)
        laco.exec();
    // The lambda refers to locals of this call, so the connection must not outlive it.
    disconnect(conexao);
    return fim;
}

QString EnvioConfiguracao::mensagemDoDesfecho(Desfecho desfecho, const QString& sucesso, const QString& falha)
{
    switch (desfecho) {
    case Desfecho::Enviado:
        return sucesso;
    case Desfecho::Recusado:
        return falha;
    case Desfecho::SemResposta:
        break;
    }
    return MensagemSemResposta;
}

} // namespace quarvo
