#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace quarvo {

class Conexao;
struct SessaoAtual;

// One collection: the moment the terminal was read, the collector and how
// many records came.
struct ColetaRealizada {
    QDateTime datahoracoleta;
    int idcoletor = 0;
    QString descricao; // empty for a collector that is not registered
    int total = 0;
};

// The collections of the session unit from the first day to the end of the
// last, of one collector when idcoletor > 0, in time order.
QList<ColetaRealizada> coletasRealizadas(Conexao& conexao, const SessaoAtual& sessao, const QDate& inicio, const QDate& fim, int idcoletor);

} // namespace quarvo
