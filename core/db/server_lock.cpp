#include "core/db/server_lock.h"

#include "core/db/connection.h"
#include "core/errors.h"

#include <QSqlQuery>

namespace quarvo {

TravaDoServidor::TravaDoServidor(Conexao& conexao, const QString& trabalho, int idUnidade, int esperaSegundos, const QString& ocupado)
    : conexao_(conexao),
      // Lock names are server-wide: the database's name keeps two databases apart.
      nome_(QStringLiteral("quarvo.%1.%2.%3").arg(conexao.parametros().banco, trabalho).arg(idUnidade))
{
    conexao_.iniciarTransacao();
    QSqlQuery q = conexao_.executar(conexao_.dialeto().consultaObterTrava(),
                                    {{QStringLiteral("nome"), nome_}, {QStringLiteral("espera"), esperaSegundos}});
    if (!q.next() || q.value(0).isNull())
        throw Erro(QStringLiteral("O servidor recusou a trava %1.").arg(nome_));
    if (q.value(0).toInt() != 1)
        throw Recusa(ocupado);
}

TravaDoServidor::~TravaDoServidor()
{
    const QString liberar = conexao_.dialeto().consultaLiberarTrava();
    if (liberar.isEmpty())
        return;
    try {
        conexao_.executar(liberar, {{QStringLiteral("nome"), nome_}});
    } catch (...) {
        // A lost connection has freed its locks with it.
    }
}

} // namespace quarvo
