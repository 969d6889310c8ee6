#include "quarvo/app/single_instance.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include <unistd.h>

namespace quarvo {

namespace {

// By the process's user id ($USER is often unset) and the folder as the
// file system resolves it (two spellings of one folder are one program).
QString nomeDoCanal(const QString& nome, const QString& pasta)
{
    const QString canonica = QFileInfo(pasta).canonicalFilePath();
    const QString chave = QStringLiteral("%1\n%2\n%3").arg(nome).arg(::getuid()).arg(canonica.isEmpty() ? QDir::cleanPath(pasta) : canonica);
    return QStringLiteral("quarvo-") + QString::fromLatin1(QCryptographicHash::hash(chave.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

} // namespace

InstanciaUnica::InstanciaUnica(const QString& nome, const QString& pasta)
    : nome_(nomeDoCanal(nome, pasta)), trava_(QDir::temp().filePath(nome_ + QStringLiteral(".lock")))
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
            chamou_ = socket.waitForBytesWritten(1000);
        }
        return false;
    }
    QLocalServer::removeServer(nome_);
    servidor_ = std::make_unique<QLocalServer>();
    connect(servidor_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* conexao = servidor_->nextPendingConnection()) {
            conexao->deleteLater();
            // Before the main window exists, the start-up's dialog comes forward.
            QWidget* janela = janela_ ? janela_ : QApplication::activeModalWidget();
            if (!janela)
                continue;
            if (janela == janela_) {
                janela->showNormal();
                janela->showMaximized();
            }
            janela->raise();
            janela->activateWindow();
        }
    });
    servidor_->listen(nome_);
    return true;
}

} // namespace quarvo
