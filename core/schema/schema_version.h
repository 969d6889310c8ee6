#pragma once

#include <QList>
#include <QString>

namespace quarvo {

class Conexao;

inline constexpr int VersaoEsquema = 1;

// Creates tbversao when missing and brings a database at version 0 to
// version 1 (each ALTER may fail on its own, for example when the column is
// already there). Throws Erro with the user's message when the database is
// at any other version.
// On every start it then creates, when missing, the objects of our own
// (tbcoletaalteracao and the indexes below) without changing the version.
void AtualizarVersaoBanco(Conexao& conexao);

struct IndiceAdicional {
    QString nome, tabela, colunas;
};
const QList<IndiceAdicional>& indicesAdicionais();

} // namespace quarvo
