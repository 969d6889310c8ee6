#include "quarvo/app/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

namespace quarvo {

namespace {

QString nomeDoCanal(const QString& nome)
{
    const QByteArray usuario = qgetenv("USER");
    return QStringLiteral("quarvo-") + QString::fromLatin1(QCryptographicHash::hash((nome + QString::fromLocal8Bit(usuario)).toUtf8(),
                                                                                    QCryptographicHash::Sha1).toHex().left(16));
}

} // namespace

InstanciaUnica::InstanciaUnica(const QString& nome)
    : nome_(nomeDoCanal(nome)), trava_(QDir::temp().filePath(nome_ + QStringLiteral(".lock")))
{
    trava_.setStaleLockTime(0);
}

InstanciaUnica::~InstanciaUnica() = default;

bool InstanciaUnica::primeira()
{
    if (!trava_.tryLock(100)) {
        QLocalSocket socket;
        socket.connectToServer(nome_);
        if (socket.waitForConnected(1000)) {
            socket.write("mostrar");
            socket.waitForBytesWritten(1000);
        }
        return false;
    }
    QLocalServer::removeServer(nome_);
    servidor_ = std::make_unique<QLocalServer>();
    connect(servidor_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* conexao = servidor_->nextPendingConnection()) {
            conexao->deleteLater();
            if (janela_) {
                janela_->showNormal();
                janela_->showMaximized();
                janela_->raise();
                janela_->activateWindow();
            }
        }
    });
    servidor_->listen(nome_);
    return true;
}

} // namespace quarvo
