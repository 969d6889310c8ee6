/*
 * Copies one file by holding its whole content in memory, which serves both as the data to write
 * and as the reference for the check after the commit; finds a free name by probing the disk.
 */
#include "core/files/verified_copy.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace quarvo {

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
    // Until commit() gives the temporary file its final name, destino keeps its old content.
    if (copia.write(conteudo) != conteudo.size() || !copia.commit())
        return copia.errorString();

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
    // With "nota.pdf" and "nota_2.pdf" taken, the loop stops at n = 3 with "nota_3.pdf".
    for (int n = 2; QFile::exists(nome); ++n)
        nome = pasta.filePath(QStringLiteral("%1_%2%3").arg(base).arg(n).arg(extensao));
    return nome;
}

} // namespace quarvo
