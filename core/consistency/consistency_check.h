#pragma once

#include "core/progress.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace quarvo {

class Conexao;
struct SessaoAtual;

struct Constatacao {
    int idcoleta = 0;
    QString texto;        // at most 100 characters
    bool marca = true;    // false only for the odometer-change note
};

struct ResultadoConsistencia {
    QList<Constatacao> constatacoes;
    int registros = 0;
    int reprovados = 0;
};

// The recorded check over the given records, in the given order (the
// review list's ascending datahora): findings into tbconsistencia,
// consistenciaok "S"/"N", and the idit/idft pairing links, all in one
// transaction. The data is read in a few queries and evaluated in memory in
// record order, so links written earlier in the run count for later records.
// Any error rolls everything back and throws Erro("Não foi possível
// consistir. Motivo:\r" + reason); any other exception passes through,
// everything rolled back as well.
ResultadoConsistencia ConsistirRegistros(Conexao& conexao, const SessaoAtual& sessao, const QList<int>& idsEmOrdem,
                                         const Acompanhamento& acompanhamento = {});

// The records of the session unit, not ignored, whose datahora lies from the
// first day to the end of the last, in ascending datahora.
QList<int> registrosDoPeriodo(Conexao& conexao, const SessaoAtual& sessao, const QDate& de, const QDate& ate);

} // namespace quarvo
