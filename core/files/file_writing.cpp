#include "core/files/file_writing.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>

namespace quarvo {

namespace {

// Qt reports a write that the system took only in part as "Unknown error";
// the system's own reason is in errno then.
QString motivoDaFalha(const QFileDevice& arquivo)
{
    return errno != 0 ? qt_error_string(errno) : arquivo.errorString();
}

} // namespace

QString gravarTudo(QFileDevice& arquivo, const QByteArray& conteudo)
{
    errno = 0;
    qint64 gravados = 0;
    while (gravados < conteudo.size()) {
        const qint64 n = arquivo.write(conteudo.constData() + gravados, conteudo.size() - gravados);
        if (n <= 0)
            return motivoDaFalha(arquivo);
        gravados += n;
    }
    if (!arquivo.flush())
        return motivoDaFalha(arquivo);
    return {};
}

QString copiarConferindo(const QString& origem, const QString& destino)
{
    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly))
        return entrada.errorString();
    const QByteArray conteudo = entrada.readAll();
    if (entrada.error() != QFileDevice::NoError)
        return entrada.errorString();

    QSaveFile copia(destino);
    if (!copia.open(QIODevice::WriteOnly))
        return copia.errorString();
    if (const QString erro = gravarTudo(copia, conteudo); !erro.isEmpty())
        return erro;
    errno = 0;
    if (!copia.commit())
        return motivoDaFalha(copia);

    QFile lida(destino);
    if (!lida.open(QIODevice::ReadOnly))
        return lida.errorString();
    if (lida.readAll() != conteudo)
        return QStringLiteral("a cópia gravada não confere com o original");
    return {};
}

QString nomeLivre(const QDir& pasta, const QString& base, const QString& extensao)
{
    QString nome = pasta.filePath(base + extensao);
    for (int n = 2; QFile::exists(nome); ++n)
        nome = pasta.filePath(QStringLiteral("%1_%2%3").arg(base).arg(n).arg(extensao));
    return nome;
}

} // namespace quarvo
