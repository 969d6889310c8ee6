/*
 * Pushes file contents and folder entries to disk through fsync, returning false on failure.
 */
#include "devicelink/platform/durable_file.h"

#include <QFile>
#include <QFileDevice>

#include <fcntl.h>
#include <unistd.h>

namespace vantilink {

bool sincronizarArquivo(QFileDevice& arquivo)
{
    // Qt's buffer must be emptied first, since fsync covers only what the system received.
    if (!arquivo.flush())
        return false;
    return ::fsync(arquivo.handle()) == 0;
}

bool sincronizarPasta(const QString& pasta)
{
    const int fd = ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace vantilink
