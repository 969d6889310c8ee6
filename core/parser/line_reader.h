#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <optional>

namespace quarvo {

// A file line by line with one line of lookahead, read in large blocks so a
// large file is never held whole in memory nor read a few bytes at a time.
// A line ends at LF, CR or CR LF: terminals, editors and mail clients write
// all three. Text after the last line end is a line of its own.
class LeitorDeLinhas {
public:
    explicit LeitorDeLinhas(QIODevice& arquivo);
    bool temLinha() const { return proxima_.has_value(); }
    const QString& espiar() const { return *proxima_; }
    QString tomar();

private:
    void avancar();
    bool lerMais();

    static constexpr qint64 TamanhoDoBloco = 1 << 20;
    QIODevice& arquivo_;
    QByteArray bloco_;
    qsizetype inicio_ = 0; // where the next line starts in bloco_
    qsizetype procurado_ = 0; // bloco_ holds no line end before this
    bool fim_ = false;
    std::optional<QString> proxima_;
};

} // namespace quarvo
