/*
 * Copies, moves and digests files so that a caller learns of any failure by a reason text or an
 * empty result. Both copy functions share one path: blocks are read from the source, optionally
 * hashed, written out, and the finished copy is reopened and compared with the source. They differ
 * in how the target name is obtained: one commits a temporary file over it, the other creates a
 * numbered name exclusively. Moving walks the same numbered names but lets the rename itself
 * detect a taken one.
 */
#include "core/base/files/file_writing.h"

#include "core/base/files/file_system.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <openssl/evp.h>

namespace quarvo {

namespace {

// Qt reports a write that the system took only in part as "Unknown error";
// the system's own reason is in errno then.
QString motivoDaFalha(const QFileDevice& arquivo)
{
    // Meaningful only if the caller set errno to 0 before the operation; otherwise an older error
    // would be reported as the reason.
    return errno != 0 ? qt_error_string(errno) : arquivo.errorString();
}

// Compared where the system keeps the files, without copying them out;
// read where they cannot be mapped.
bool mesmoTrecho(QFile& um, QFile& outro, qint64 de, qint64 tamanho)
{
    uchar* a = um.map(de, tamanho);
    uchar* b = outro.map(de, tamanho);
    bool iguais = false;
    if (a && b)
        iguais = std::memcmp(a, b, size_t(tamanho)) == 0;
    else if (um.seek(de) && outro.seek(de))
        iguais = um.read(tamanho) == outro.read(tamanho) && um.error() == QFileDevice::NoError && outro.error() == QFileDevice::NoError;
    // Each mapping is released on its own, because one file may have been mapped while the other
    // could not be.
    if (a)
        um.unmap(a);
    if (b)
        outro.unmap(b);
    return iguais;
}

// SHA-256 by OpenSSL, which runs several times faster than Qt's own
// implementation: the digest is on the import's path for every file.
class Sha256 {
public:
    Sha256() : contexto_(EVP_MD_CTX_new(), EVP_MD_CTX_free)
    {
        // A null context marks failure from here on: later blocks are ignored and the result comes
        // out empty, so callers need to check only once, at the end.
        if (!contexto_ || EVP_DigestInit_ex(contexto_.get(), EVP_sha256(), nullptr) != 1)
            contexto_.reset();
    }
    void acrescentar(const QByteArray& dados)
    {
        if (contexto_ && EVP_DigestUpdate(contexto_.get(), dados.constData(), size_t(dados.size())) != 1)
            contexto_.reset();
    }
    // Empty when the library failed.
    QByteArray resultado()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int tamanho = 0;
        if (!contexto_ || EVP_DigestFinal_ex(contexto_.get(), digest, &tamanho) != 1)
            return {};
        return QByteArray(reinterpret_cast<const char*>(digest), int(tamanho));
    }

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> contexto_;
};

} // namespace

QString gravarTudo(QFileDevice& arquivo, const QByteArray& conteudo)
{
    errno = 0;
    qint64 gravados = 0;
    // A write may take only part of the data: if 600000 of 1048576 bytes are taken, the next pass
    // offers the remaining 448576. A result of 0 counts as failure too, otherwise the loop would
    // never end.
    while (gravados < conteudo.size()) {
        const qint64 n = arquivo.write(conteudo.constData() + gravados, conteudo.size() - gravados);
        if (n <= 0)
            return motivoDaFalha(arquivo);
        gravados += n;
    }
    // The file object may still hold the bytes in its own buffer, so a full disk can show up only
    // here.
    if (!arquivo.flush())
        return motivoDaFalha(arquivo);
    return {};
}

namespace {

constexpr qint64 Bloco = 1 << 20;

// Writes all of entrada into copia, block by block: a file of any size
// costs the same memory.
QString copiarBlocos(QFile& entrada, QFileDevice& copia, Sha256* hash)
{
    while (!entrada.atEnd()) {
        const QByteArray bloco = entrada.read(Bloco);
        if (entrada.error() != QFileDevice::NoError)
            return entrada.errorString();
        // An empty read without an error ends the loop; a source that shrank while being read
        // could otherwise keep it spinning.
        if (bloco.isEmpty())
            break;
        // The digest is taken from the bytes read from the source; it stands for the copy as well
        // only once conferir has found the two equal.
        if (hash)
            hash->acrescentar(bloco);
        if (const QString erro = gravarTudo(copia, bloco); !erro.isEmpty())
            return erro;
    }
    return {};
}

// Reads the copy back and compares it with the original.
QString conferir(const QString& origem, const QString& destino)
{
    QFile original(origem), lida(destino);
    if (!original.open(QIODevice::ReadOnly) || !lida.open(QIODevice::ReadOnly))
        return original.isOpen() ? lida.errorString() : original.errorString();
    if (original.size() != lida.size())
        return QStringLiteral("a cópia gravada não confere com o original");
    // Equal sizes let one range serve both files. For 2500000 bytes the blocks start at 0, 1048576
    // and 2097152, the last one 402848 bytes long. Empty files skip the loop and count as equal.
    for (qint64 de = 0; de < original.size(); de += Bloco)
        if (!mesmoTrecho(original, lida, de, std::min(Bloco, original.size() - de)))
            return QStringLiteral("a cópia gravada não confere com o original");
    return {};
}

// Without resumo there is nothing to deliver and the copy stands. With it, a failed digest becomes
// an error even though the bytes matched.
QString resultadoDoResumo(Sha256& hash, QByteArray* resumo)
{
    if (!resumo)
        return {};
    *resumo = hash.resultado();
    return resumo->isEmpty() ? QStringLiteral("não foi possível calcular o resumo do arquivo") : QString();
}

QString nomeNumerado(const QDir& pasta, const QString& base, const QString& extensao, int n)
{
    // For base "a" and extension ".txt", n = 1 gives a.txt and n = 2 gives a_2.txt.
    return n < 2 ? pasta.filePath(base + extensao) : pasta.filePath(QStringLiteral("%1_%2%3").arg(base).arg(n).arg(extensao));
}

// Names tried before a folder is taken to refuse new files.
constexpr int NomesTentados = 100000;

} // namespace

QString copiarConferindo(const QString& origem, const QString& destino, QByteArray* resumo)
{
    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly))
        return entrada.errorString();
    QSaveFile copia(destino);
    if (!copia.open(QIODevice::WriteOnly))
        return copia.errorString();
    Sha256 hash;
    // Returning before the commit drops the temporary file, so a file already at destino stays as
    // it was.
    if (const QString erro = copiarBlocos(entrada, copia, resumo ? &hash : nullptr); !erro.isEmpty())
        return erro;
    errno = 0;
    if (!copia.commit())
        return motivoDaFalha(copia);
    if (const QString erro = conferir(origem, destino); !erro.isEmpty())
        return erro;
    return resultadoDoResumo(hash, resumo);
}

QString copiarParaNomeLivre(const QString& origem, const QDir& pasta, const QString& base, const QString& extensao, QString& destino,
                            QByteArray* resumo)
{
    destino.clear();
    // Opened before any name is reserved, so an unreadable source leaves no empty file in the
    // folder.
    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly))
        return entrada.errorString();
    QFile copia;
    for (int n = 1;; ++n) {
        if (n > NomesTentados)
            return QStringLiteral("nenhum nome livre para %1 em %2").arg(base + extensao, pasta.path());
        copia.setFileName(nomeNumerado(pasta, base, extensao, n));
        if (copia.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        // If the file exists, the name was merely taken and the next number is tried. If it does
        // not, the folder refused the creation and further numbers would not help.
        if (!copia.exists())
            return copia.errorString();
    }
    const QString nome = copia.fileName();
    Sha256 hash;
    QString erro = copiarBlocos(entrada, copia, resumo ? &hash : nullptr);
    errno = 0;
    // Must come before close, since syncing needs the open handle.
    if (erro.isEmpty() && !sincronizarArquivo(copia))
        erro = motivoDaFalha(copia);
    copia.close();
    if (erro.isEmpty())
        erro = conferir(origem, nome);
    if (erro.isEmpty())
        erro = resultadoDoResumo(hash, resumo);
    // Covers write, sync, comparison and digest failures alike. destino was cleared at the start
    // and is set only after this point, so on failure it never names the removed file.
    if (!erro.isEmpty()) {
        QFile::remove(nome);
        return erro;
    }
    destino = nome;
    return {};
}

QString moverParaNomeLivre(const QString& origem, const QDir& pasta, const QString& base, const QString& extensao, QString* motivo)
{
    for (int n = 1; n <= NomesTentados; ++n) {
        const QString nome = nomeNumerado(pasta, base, extensao, n);
        QString erro;
        switch (renomearSemSubstituir(origem, nome, &erro)) {
        case Renomeado::Sim:
            return nome;
        case Renomeado::DestinoExiste:
            // Continues the for loop, not the switch. No separate existence check is made, as
            // another program could take the name between check and rename.
            continue;
        case Renomeado::OrigemAusente:
            if (motivo)
                *motivo = QStringLiteral("o arquivo %1 não existe mais").arg(origem);
            return {};
        case Renomeado::Falhou:
            if (motivo)
                *motivo = erro;
            return {};
        }
    }
    if (motivo)
        *motivo = QStringLiteral("nenhum nome livre para %1 em %2").arg(base + extensao, pasta.path());
    return {};
}

QByteArray resumoDoArquivo(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    Sha256 hash;
    while (!arquivo.atEnd()) {
        const QByteArray bloco = arquivo.read(Bloco);
        if (arquivo.error() != QFileDevice::NoError)
            return {};
        if (bloco.isEmpty())
            break;
        hash.acrescentar(bloco);
    }
    // An empty file still yields a 32-byte digest, so an empty result always means failure.
    return hash.resultado();
}

} // namespace quarvo
