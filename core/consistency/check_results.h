#pragma once

// How a check's results reach the server: findings a part at a time,
// verdicts and links once at the end where the server takes local loads.
#include "core/consistency/consistency_check.h"
#include "core/db/temporary_table.h"

#include <QHash>
#include <QList>
#include <QVariantList>

#include <optional>

namespace quarvo {

class Conexao;

namespace consistencia {

// What one row ends with: the verdict ('S', 'N', or 0 for a row of the
// history that only takes a link) and its link columns. A link of -1 is no
// value; for a history row, no value keeps what it holds.
struct ValoresFinais {
    char consistenciaok = 0;
    int idit = -1, idft = -1;
};

// The findings as the local load's text where the server allows it, a part
// at a time; the batch writer sends what a load did not take.
void gravarAchados(Conexao& conexao, const QList<Constatacao>& constatacoes);

// The verdicts and new links, each column in a pass of its own.
void gravarEmPassadas(Conexao& conexao, const QVariantList& aprovados, const QVariantList& reprovados, const QHash<int, int>& novosIdit,
                      const QHash<int, int>& novosIdft);

// The final values of a run's rows, gathered part by part in a temporary
// table and written by one update when the run ends: each page of tbcoleta
// is then written once, however the parts spread over it. Where the server
// takes no local load, or the account no temporary table, adicionar
// declines and the caller writes the part itself.
class ValoresAdiados {
public:
    ValoresAdiados(Conexao& conexao, qsizetype registros);

    // Takes one part's rows. Rows checked are taken once in a run; rows that
    // only take a link may come again, each time with the links that part set.
    // False, having taken nothing, when the load is refused: everything
    // taken before is then written first, so the caller's writes come after.
    // Declines once aplicar has run.
    bool adicionar(const QHash<int, ValoresFinais>& finais);

    // Writes everything taken.
    void aplicar();

private:
    Conexao& conexao_;
    std::optional<TabelaTemporaria> vereditos_;
    bool carregados_ = false;
    QHash<int, ValoresFinais> soVinculos_;
};

} // namespace consistencia
} // namespace quarvo
