/*
 * Builds the message naming the group a user must join when a port's device exists but access to
 * it is denied.
 */
#include <vantilink/ports.h>

#include <QFile>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vantilink {

QString faltaDePermissao(int numero, const QString& pastaPrograma)
{
    const QString caminho = caminhoPorta(numero, pastaPrograma);
    const QByteArray local = QFile::encodeName(caminho);
    struct stat dispositivo {};
    // The order matters: errno is read only after access() has failed, so it holds that call's
    // error. A missing device or another error gives an empty text.
    if (::stat(local.constData(), &dispositivo) != 0 || ::access(local.constData(), R_OK | W_OK) == 0 || errno != EACCES)
        return {};
    const group* grupo = ::getgrgid(dispositivo.st_gid);
    const passwd* usuario = ::getpwuid(::getuid());
    // An id without a group or user entry is shown as its number.
    const QString nomeDoGrupo = grupo ? QString::fromLocal8Bit(grupo->gr_name) : QString::number(dispositivo.st_gid);
    const QString nomeDoUsuario = usuario ? QString::fromLocal8Bit(usuario->pw_name) : QString::number(::getuid());
    return QStringLiteral("Sem permissão para abrir a porta %1 (%2): o usuário %3 precisa pertencer ao grupo %4. "
                          "Um administrador o inclui com \"sudo usermod -a -G %4 %3\"; depois, saia e entre de novo no sistema.")
        .arg(nomePorta(numero), caminho, nomeDoUsuario, nomeDoGrupo);
}

} // namespace vantilink
