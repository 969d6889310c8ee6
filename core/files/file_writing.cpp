#include "core/files/file_writing.h"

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

QString copiarConferindo(const QString& origem, const QString& destino, QByteArray* resumo)
{
    // Block by block: a file of any size costs the same memory.
    constexpr qint64 Bloco = 1 << 20;
    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly))
        return entrada.errorString();
    QSaveFile copia(destino);
    if (!copia.open(QIODevice::WriteOnly))
        return copia.errorString();
    Sha256 hash;
    while (!entrada.atEnd()) {
        const QByteArray bloco = entrada.read(Bloco);
        if (entrada.error() != QFileDevice::NoError)
            return entrada.errorString();
        if (bloco.isEmpty())
            break;
        if (resumo)
            hash.acrescentar(bloco);
        if (const QString erro = gravarTudo(copia, bloco); !erro.isEmpty())
            return erro;
    }
    errno = 0;
    if (!copia.commit())
        return motivoDaFalha(copia);

    QFile original(origem), lida(destino);
    if (!original.open(QIODevice::ReadOnly) || !lida.open(QIODevice::ReadOnly))
        return original.isOpen() ? lida.errorString() : original.errorString();
    if (original.size() != lida.size())
        return QStringLiteral("a cópia gravada não confere com o original");
    for (qint64 de = 0; de < original.size(); de += Bloco)
        if (!mesmoTrecho(original, lida, de, std::min(Bloco, original.size() - de)))
            return QStringLiteral("a cópia gravada não confere com o original");
    if (resumo) {
        *resumo = hash.resultado();
        if (resumo->isEmpty())
            return QStringLiteral("não foi possível calcular o resumo do arquivo");
    }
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
