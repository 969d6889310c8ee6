/*
 * Splits a device's bytes into lines, holding the next one ready in proxima_. The constructor and
 * tomar call avancar, which scans bloco_ and asks lerMais for more bytes when no complete line is
 * there; bytes are taken as Latin-1.
 */
#include "core/parser/line_reader.h"

#include <algorithm>

namespace quarvo {

LeitorDeLinhas::LeitorDeLinhas(QIODevice& arquivo) : arquivo_(arquivo)
{
    avancar();
}

QString LeitorDeLinhas::tomar()
{
    // Needs temLinha() to be true, since an empty proxima_ would be dereferenced otherwise.
    QString linha = std::move(*proxima_);
    avancar();
    return linha;
}

void LeitorDeLinhas::avancar()
{
    for (;;) {
        const char* dados = bloco_.constData();
        const qsizetype tamanho = bloco_.size();
        // Resuming at procurado_ avoids rescanning a long line's earlier blocks.
        qsizetype i = std::max(inicio_, procurado_);
        while (i < tamanho && dados[i] != '\n' && dados[i] != '\r')
            ++i;
        // A CR at the block's end may be the first half of a CR LF.
        const bool completa = i < tamanho && (dados[i] == '\n' || i + 1 < tamanho || fim_);
        if (completa) {
            proxima_ = QString::fromLatin1(dados + inicio_, i - inicio_);
            inicio_ = i + 1;
            if (dados[i] == '\r' && inicio_ < tamanho && dados[inicio_] == '\n')
                ++inicio_;
            procurado_ = inicio_;
            return;
        }
        procurado_ = i;
        if (!lerMais()) {
            if (inicio_ < bloco_.size()) {
                proxima_ = QString::fromLatin1(bloco_.constData() + inicio_, bloco_.size() - inicio_);
                inicio_ = bloco_.size();
            } else {
                proxima_.reset();
            }
            return;
        }
    }
}

// Keeps the unread rest and appends the next block; false at the file's end.
bool LeitorDeLinhas::lerMais()
{
    if (fim_)
        return false;
    bloco_.remove(0, inicio_);
    // Removing the used bytes shifts the positions: with inicio_ 100 and procurado_ 250, they
    // become 0 and 150.
    procurado_ -= inicio_;
    inicio_ = 0;
    const qsizetype antes = bloco_.size();
    bloco_.resize(antes + TamanhoDoBloco);
    const qint64 lidos = arquivo_.read(bloco_.data() + antes, TamanhoDoBloco);
    bloco_.resize(antes + std::max<qint64>(0, lidos));
    if (lidos <= 0)
        fim_ = true;
    // At the end, a last CR still pending earns one more scan.
    return lidos > 0 || (fim_ && procurado_ < bloco_.size());
}

} // namespace quarvo
