/*
 * Looks up and changes keys in an INI file held as a plain list of lines, with no parsed model and
 * no cache. A read loads the lines and lets localizar find the key's index; the integer and
 * boolean reads build on lerTexto. The writes all end in gravarVarios, which loads the lines,
 * edits or inserts only those concerned and saves the whole list through gravarLinhas. Comments,
 * blank lines and key order therefore survive a write.
 */
#include "core/base/ini_file.h"

#include "core/base/errors.h"
#include "core/base/files/file_writing.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <optional>

namespace quarvo {

namespace {

std::optional<QString> nomeDeSecao(const QString& linha)
{
    const QString t = linha.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return std::nullopt;
}

// The key of a "chave=valor" line, or nullopt for other lines.
std::optional<QString> chaveDaLinha(const QString& linha)
{
    const qsizetype igual = linha.indexOf(QLatin1Char('='));
    // An '=' at position 0 leaves no key name, and a ';' line is a comment even when it holds an
    // '='.
    if (igual <= 0 || linha.trimmed().startsWith(QLatin1Char(';')))
        return std::nullopt;
    return linha.left(igual).trimmed();
}

bool mesmoNome(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the key's line inside the section, or -1; fimSecao receives the
// index just after the section's last key line (-1 when there is no section).
qsizetype localizar(const QStringList& linhas, const QString& secao, const QString& chave, qsizetype* fimSecao = nullptr)
{
    bool dentro = false;
    qsizetype fim = -1;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        if (const auto s = nomeDeSecao(linhas[i])) {
            dentro = mesmoNome(*s, secao);
            if (dentro)
                fim = i + 1;
            continue;
        }
        if (!dentro)
            continue;
        if (const auto k = chaveDaLinha(linhas[i])) {
            // Only the section header and key lines move fim, so a new key lands before the blank
            // line that parts two sections: with "[A]", "x=1", "", "[B]", looking for y in A gives
            // fim 2.
            fim = i + 1;
            if (mesmoNome(*k, chave)) {
                if (fimSecao)
                    *fimSecao = fim;
                return i;
            }
        }
    }
    if (fimSecao)
        *fimSecao = fim;
    return -1;
}

} // namespace

ArquivoIni::ArquivoIni(QString caminho, bool somenteDono) : caminho_(std::move(caminho)), somenteDono_(somenteDono) {}

QStringList ArquivoIni::lerLinhas() const
{
    QFile arquivo(caminho_);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 maps each byte to one character and back, so lines that are not edited keep their
    // bytes when written again.
    QString texto = QString::fromLatin1(arquivo.readAll());
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    // A file ending in a newline splits into one extra empty entry; if kept, it would add a blank
    // line at each write.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

void ArquivoIni::gravarLinhas(const QStringList& linhas) const
{
    // QSaveFile writes to a temporary file that commit() puts in place, so a throw before that
    // leaves the old file intact.
    QSaveFile arquivo(caminho_);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw Erro(QStringLiteral("Não foi possível gravar %1: %2").arg(caminho_, arquivo.errorString()));
    // Set before any content is written, so the new content is never on disk under wider
    // permissions.
    if (somenteDono_)
        arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString texto;
    for (const QString& linha : linhas)
        texto += linha + QLatin1String("\r\n");
    if (const QString erro = gravarTudo(arquivo, texto.toLatin1()); !erro.isEmpty())
        throw Erro(QStringLiteral("Não foi possível gravar %1: %2").arg(caminho_, erro));
    if (!arquivo.commit())
        throw Erro(QStringLiteral("Não foi possível gravar %1: %2").arg(caminho_, arquivo.errorString()));
}

QString ArquivoIni::lerTexto(const QString& secao, const QString& chave, const QString& padrao) const
{
    const QStringList linhas = lerLinhas();
    const qsizetype i = localizar(linhas, secao, chave);
    if (i < 0)
        return padrao;
    // Cut at the first '=': "a=b=c" reads as "b=c". A key with nothing after it gives empty text,
    // not padrao.
    return linhas[i].mid(linhas[i].indexOf(QLatin1Char('=')) + 1).trimmed();
}

bool ArquivoIni::existe(const QString& secao, const QString& chave) const
{
    return localizar(lerLinhas(), secao, chave) >= 0;
}

int ArquivoIni::lerInteiro(const QString& secao, const QString& chave, int padrao) const
{
    // A missing key gives empty text, which fails toInt and ends in padrao, as does a number too
    // large for int.
    const QString texto = lerTexto(secao, chave);
    bool ok = false;
    const int valor = texto.toInt(&ok);
    if (ok)
        return valor;
    // Delphi-style hexadecimal ("$1F") is read too, as the original reader did.
    if (texto.startsWith(QLatin1Char('$'))) {
        const int hex = texto.mid(1).toInt(&ok, 16);
        if (ok)
            return hex;
    }
    return padrao;
}

bool ArquivoIni::lerBooleano(const QString& secao, const QString& chave, bool padrao) const
{
    // Any non-zero number is true; text such as "sim" is no number and gives padrao.
    return lerInteiro(secao, chave, padrao ? 1 : 0) != 0;
}

void ArquivoIni::gravarTexto(const QString& secao, const QString& chave, const QString& valor)
{
    gravarVarios(secao, {{chave, valor}});
}

void ArquivoIni::gravarInteiro(const QString& secao, const QString& chave, int valor)
{
    gravarTexto(secao, chave, QString::number(valor));
}

void ArquivoIni::gravarBooleano(const QString& secao, const QString& chave, bool valor)
{
    gravarTexto(secao, chave, valor ? QStringLiteral("1") : QStringLiteral("0"));
}

void ArquivoIni::gravarVarios(const QString& secao, const QList<QPair<QString, QString>>& valores)
{
    QStringList linhas = lerLinhas();
    for (const auto& [chave, valor] : valores) {
        qsizetype fimSecao = -1;
        // Searched anew for each value, since an insertion shifts the indexes and a section added
        // for the first value must be found by the second.
        const qsizetype i = localizar(linhas, secao, chave, &fimSecao);
        if (i >= 0) {
            const QString nomeExistente = linhas[i].left(linhas[i].indexOf(QLatin1Char('='))).trimmed();
            linhas[i] = nomeExistente + QLatin1Char('=') + valor;
        } else if (fimSecao >= 0) {
            linhas.insert(fimSecao, chave + QLatin1Char('=') + valor);
        } else {
            if (!linhas.isEmpty() && !linhas.last().trimmed().isEmpty())
                linhas.append(QString());
            linhas.append(QLatin1Char('[') + secao + QLatin1Char(']'));
            linhas.append(chave + QLatin1Char('=') + valor);
        }
    }
    gravarLinhas(linhas);
}

QString arquivoNaPasta(const QString& pasta, const QString& nome)
{
    const QDir dir(pasta);
    if (dir.exists(nome))
        return dir.filePath(nome);
    // Matters on case-sensitive file systems; among several candidates the first one listed wins.
    for (const QString& entrada : dir.entryList(QDir::Files | QDir::Hidden))
        if (mesmoNome(entrada, nome))
            return dir.filePath(entrada);
    return dir.filePath(nome);
}

} // namespace quarvo
