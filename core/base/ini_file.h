#pragma once

#include <QString>
#include <QStringList>

namespace quarvo {

// A Windows profile (INI) file read and written line by line, so files of
// the original program keep their layout: "[SECAO]" lines and "chave=valor"
// lines, section and key names matched without regard to case, values taken
// as they stand (no quoting or escapes). Every read sees the file as it is
// now and every write goes straight to disk, replacing the file as a whole.
class ArquivoIni {
public:
    // somenteDono: the file holds credentials and is kept readable by its owner only.
    explicit ArquivoIni(QString caminho, bool somenteDono = false);

    const QString& caminho() const { return caminho_; }

    QString lerTexto(const QString& secao, const QString& chave, const QString& padrao = {}) const;
    int lerInteiro(const QString& secao, const QString& chave, int padrao) const;
    bool lerBooleano(const QString& secao, const QString& chave, bool padrao) const;
    bool existe(const QString& secao, const QString& chave) const;

    // Writes keep the spelling given here for new keys and the existing
    // spelling for keys already in the file. Throw Erro when the file
    // cannot be written.
    void gravarTexto(const QString& secao, const QString& chave, const QString& valor);
    void gravarInteiro(const QString& secao, const QString& chave, int valor);
    void gravarBooleano(const QString& secao, const QString& chave, bool valor);
    // Several keys of one section in one write.
    void gravarVarios(const QString& secao, const QList<QPair<QString, QString>>& valores);

private:
    QStringList lerLinhas() const;
    void gravarLinhas(const QStringList& linhas) const;

    QString caminho_;
    bool somenteDono_;
};

// The path of a file named nome in pasta: that exact spelling when it
// exists, otherwise an entry whose name differs only in case ("sistema.ini"
// for "SISTEMA.INI"), otherwise the exact spelling, for a file to create.
QString arquivoNaPasta(const QString& pasta, const QString& nome);

} // namespace quarvo
