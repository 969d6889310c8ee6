#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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
// tabelasCriadas, when given, receives the tables this start created
// (accounts that hold rights table by table have none on them yet).
[[nodiscard]] QStringList AtualizarVersaoBanco(Conexao& conexao, QStringList* tabelasCriadas = nullptr);

// The unique key of tbcoletaarquivo: one row per unit and file digest.
inline const QString ChaveDosArquivos = QStringLiteral("ux_tbcoletaarquivo_unidade_digest");
// Why no import can run on this database, and what grant would let it.
QString mensagemSemGuardaDosArquivos(Conexao& conexao);

struct IndiceAdicional {
    QString nome, tabela, colunas;
};
const QList<IndiceAdicional>& indicesAdicionais();
// Indexes of earlier versions that one of the above covers: dropped where found.
const QList<IndiceAdicional>& indicesSubstituidos();

} // namespace quarvo
