#pragma once

// A temporary table filled by one local load, for results or id lists that
// would otherwise travel as thousands of single-row statements or IN-lists.
// MariaDB only: where the server allows no local load or the account no
// temporary table, criada() is false and nothing is left behind.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace quarvo {

class Conexao;

class TabelaTemporaria {
public:
    // definicao is the column list of the create statement, "(...)";
    // linhas the rows it is about to take.
    TabelaTemporaria(Conexao& conexao, const QString& nome, const QString& definicao, qsizetype linhas);
    // Drops the table; errors are ignored (the session's end drops it too).
    ~TabelaTemporaria();
    TabelaTemporaria(const TabelaTemporaria&) = delete;
    TabelaTemporaria& operator=(const TabelaTemporaria&) = delete;

    bool criada() const { return criada_; }
    const QString& nome() const { return nome_; }
    // Loads rows in the local load's text form; false, having loaded
    // nothing, when the server refuses the load. Throws ErroBanco on any
    // warning of the load.
    bool carregar(const QStringList& colunas, const QByteArray& texto, qsizetype linhas);
    // The same for a table of one int column, each id once.
    bool carregarIds(const QString& coluna, const QList<int>& ids);

private:
    Conexao& conexao_;
    QString nome_;
    bool criada_ = false;
};

} // namespace quarvo
