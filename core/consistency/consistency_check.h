#pragma once

#include "core/progress.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace quarvo {

class Conexao;
struct SessaoAtual;

struct Constatacao {
    int idcoleta = 0;
    QString texto; // at most 100 characters
    bool marca = true; // false only for the odometer-change note
};

struct ResultadoConsistencia {
    int registros = 0;
    int reprovados = 0;
    qsizetype constatacoes = 0;
};

// Receives each finding as the run records it, in record order.
using AoConstatar = std::function<void(const Constatacao&)>;

// The recorded check over the given records, in the given order (the
// review list's ascending datahora): findings into tbconsistencia,
// consistenciaok "S"/"N", and the idit/idft pairing links, all in one
// transaction. The records are taken a part at a time in that order: each
// part is read in a few queries with its vehicles' history and evaluated in
// memory, on a thread of its own while the connection writes the part
// before. The links a part sets count for the later parts' records, and the
// run's verdicts and links reach tbcoleta in one update at its end, so
// memory stays that of about two parts.
// Any error rolls everything back and throws Erro("Não foi possível
// consistir. Motivo:\r" + reason); any other exception passes through,
// everything rolled back as well. A caller that shows findings as they
// come (the command line prints them) may so have shown some before the
// error; none of them is recorded then.
ResultadoConsistencia ConsistirRegistros(Conexao& conexao, const SessaoAtual& sessao, const QList<int>& idsEmOrdem,
                                         const Acompanhamento& acompanhamento = {}, const AoConstatar& aoConstatar = {});

// The same with parts of the given number of records.
ResultadoConsistencia ConsistirEmPartes(Conexao& conexao, const SessaoAtual& sessao, const QList<int>& idsEmOrdem, qsizetype registrosPorParte,
                                        const Acompanhamento& acompanhamento = {}, const AoConstatar& aoConstatar = {});

// The records of the session unit, not ignored, whose datahora lies from the
// first day to the end of the last, in ascending datahora.
QList<int> registrosDoPeriodo(Conexao& conexao, const SessaoAtual& sessao, const QDate& de, const QDate& ate);

} // namespace quarvo
