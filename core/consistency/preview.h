#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace quarvo {

class Conexao;
struct SessaoAtual;

// One row of "Resumo das inconsistências".
struct LinhaPrevia {
    enum Icone { Nenhum = -1, Ok = 0, Inconsistencia = 1, TrocaHodometro = 2 };
    int idcoleta = 0;
    QString tipo; // "Início de turno", "Fim de turno", ..., "Outros"
    QString problema;
    Icone icone = Nenhum;
};

// The preview of one calendar day: the not yet exported records of that
// day, checked with the same rules as the recorded check where they agree,
// listed and never written.
QList<LinhaPrevia> PreverConsistencia(Conexao& conexao, const SessaoAtual& sessao, const QDate& dia);

} // namespace quarvo
