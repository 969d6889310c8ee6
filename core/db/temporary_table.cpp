/*
 * Creates a session table when the object is built, fills it by local load and drops it at the
 * end. Creation failures reported as ErroBanco are swallowed and leave criada_ false, which makes
 * both load methods return false so that the caller can choose another way. carregarIds prepares
 * its text and passes it to carregar.
 */
#include "core/db/temporary_table.h"

#include "core/base/errors.h"
#include "core/db/connection.h"
#include "core/db/mariadb_bulk.h"

#include <algorithm>

namespace quarvo {

TabelaTemporaria::TabelaTemporaria(Conexao& conexao, const QString& nome, const QString& definicao, qsizetype linhas) : conexao_(conexao), nome_(nome)
{
    if (!conexao_.motor().cargaLocalPossivel())
        return;
    try {
        // A table of the same name left in this session would make the create fail.
        conexao_.executarDireto(QStringLiteral("drop temporary table if exists ") + nome_);
    } catch (const ErroBanco&) {
        return;
    }
    // In memory where the server offers it (MariaDB): loading and joining
    // such a table costs a fraction of an InnoDB one. Its size limit is set
    // for the rows to come; past a few million rows it stays on disk.
    constexpr qsizetype MaximoEmMemoria = 4'000'000, BytesPorLinha = 256;
    if (linhas <= MaximoEmMemoria) {
        try {
            // The limit applies to this one statement: 100000 rows give (100000 + 4096) * 256 =
            // 26648576 bytes.
            conexao_.executarDireto(QStringLiteral("set statement max_heap_table_size = %1 for create temporary table %2 %3 engine=memory")
                                        .arg((linhas + 4096) * BytesPorLinha)
                                        .arg(nome_, definicao));
            criada_ = true;
            return;
        } catch (const ErroBanco&) {
        }
    }
    // Also reached when the in-memory create failed, for instance over a column type that engine
    // does not take.
    try {
        conexao_.executarDireto(QStringLiteral("create temporary table ") + nome_ + QLatin1Char(' ') + definicao);
        criada_ = true;
    } catch (const ErroBanco&) {
    }
}

TabelaTemporaria::~TabelaTemporaria()
{
    if (!criada_)
        return;
    try {
        conexao_.executarDireto(QStringLiteral("drop temporary table ") + nome_);
    } catch (const ErroBanco&) {
    }
}

bool TabelaTemporaria::carregar(const QStringList& colunas, const QByteArray& texto, qsizetype linhas)
{
    return criada_ && conexao_.motor().carregarTexto(nome_, colunas, texto, linhas);
}

bool TabelaTemporaria::carregarIds(const QString& coluna, const QList<int>& ids)
{
    if (!criada_)
        return false;
    QList<int> unicos = ids;
    std::sort(unicos.begin(), unicos.end());
    unicos.erase(std::unique(unicos.begin(), unicos.end()), unicos.end());
    QByteArray texto;
    texto.reserve(unicos.size() * 8);
    for (const int id : std::as_const(unicos)) {
        acrescentarInteiro(texto, id);
        texto += '\n';
    }
    return carregar({coluna}, texto, unicos.size());
}

} // namespace quarvo
