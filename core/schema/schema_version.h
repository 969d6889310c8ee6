#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace quarvo {

class Conexao;

inline constexpr int VersaoEsquema = 1;

// Creates tbversao when missing and brings a database at version 0 to
// version 1 (each ALTER may fail on its own, for example when the column is
// already there). Throws Erro with the user's message when the database is
// at any other version.
// On every start it then creates, when missing, the objects of our own
// (tbcoletaalteracao, tbcoletaarquivo with its unique key, and the indexes
// below) without changing the version. Returns what the administrator must
// read: the unique key could not be created (and with what grant it can),
// or rows stored twice by an older program were removed to create it.
// aoCriarTabelas is called with the tables this start created, when any,
// and returns warnings of its own (accounts that hold rights table by table
// have none on a new table until they are given them).
using AoCriarTabelas = std::function<QStringList(const QStringList& tabelas)>;
[[nodiscard]] QStringList AtualizarVersaoBanco(Conexao& conexao, const AoCriarTabelas& aoCriarTabelas = {});

// The unique key of tbcoletaarquivo: one row per unit and file digest.
inline const QString ChaveDosArquivos = QStringLiteral("ux_tbcoletaarquivo_unidade_digest");
// Why no import can run on this database, and what grant would let it.
QString mensagemSemGuardaDosArquivos(Conexao& conexao);

struct IndiceAdicional {
    QString nome, tabela, colunas;
};
const QList<IndiceAdicional>& indicesAdicionais();

} // namespace quarvo
