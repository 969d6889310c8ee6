#include "core/base/files/file_system.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvo {

bool sincronizarArquivo(QFileDevice& arquivo)
{
    if (!arquivo.flush())
        return false;
    return ::fsync(arquivo.handle()) == 0;
}

namespace {

Renomeado falha(int erro, QString* motivo)
{
    if (erro == EEXIST)
        return Renomeado::DestinoExiste;
    if (erro == ENOENT)
        return Renomeado::OrigemAusente;
    if (motivo)
        *motivo = qt_error_string(erro);
    return Renomeado::Falhou;
}

// Where renameat2 is missing (an old kernel, a file system without it): a
// second name, which link refuses when taken, then the old one removed.
// When another program removed origem first, it took the file: the second
// name is withdrawn.
Renomeado porLink(const QByteArray& de, const QByteArray& para, QString* motivo)
{
    if (::link(de.constData(), para.constData()) != 0)
        return falha(errno, motivo);
    if (::unlink(de.constData()) != 0) {
        const int erro = errno;
        ::unlink(para.constData());
        return falha(erro, motivo);
    }
    return Renomeado::Sim;
}

} // namespace

Renomeado renomearSemSubstituir(const QString& origem, const QString& destino, QString* motivo)
{
    const QByteArray de = QFile::encodeName(origem), para = QFile::encodeName(destino);
    if (::renameat2(AT_FDCWD, de.constData(), AT_FDCWD, para.constData(), RENAME_NOREPLACE) == 0)
        return Renomeado::Sim;
    if (errno == EINVAL || errno == ENOSYS)
        return porLink(de, para, motivo);
    return falha(errno, motivo);
}

QString pastaDeTravasDoComputador()
{
    const QFileInfo travas(QStringLiteral("/run/lock"));
    return travas.isDir() && travas.isWritable() ? travas.filePath() : QDir::tempPath();
}

void copiarPermissoes(const QString& modelo, const QString& pasta)
{
    struct stat origem {};
    if (::stat(QFile::encodeName(modelo).constData(), &origem) == 0)
        ::chmod(QFile::encodeName(pasta).constData(), origem.st_mode & 07777);
}

bool substituirArquivo(const QString& origem, const QString& destino)
{
    return std::rename(QFile::encodeName(origem).constData(), QFile::encodeName(destino).constData()) == 0;
}

} // namespace quarvo
