#include "core/db/server_lock.h"

#include "core/db/connection.h"
#include "core/errors.h"

#include <QSqlQuery>

namespace quarvo {

TravaDoServidor::TravaDoServidor(Conexao& conexao, const QString& trabalho, int idUnidade, int esperaSegundos, const QString& ocupado,
                                 const std::function<void()>& aoEsperar)
    : conexao_(conexao),
      // Lock names are server-wide: the database's name keeps two databases apart.
      nome_(QStringLiteral("quarvo.%1.%2.%3").arg(conexao.parametros().banco, trabalho).arg(idUnidade)), espera_(esperaSegundos),
      ocupado_(ocupado)
{
    obter(aoEsperar);
}

void TravaDoServidor::retomarAposDesfazer()
{
    if (conexao_.dialeto().consultaLiberarTrava().isEmpty())
        obter();
}

void TravaDoServidor::obter(const std::function<void()>& aoEsperar)
{
    conexao_.iniciarTransacao();
    if (aoEsperar && espera_ > 0) {
        if (tentar(0))
            return;
        aoEsperar();
    }
    if (!tentar(espera_))
        throw Recusa(ocupado_);
}

bool TravaDoServidor::tentar(int espera)
{
    QSqlQuery q = conexao_.executar(conexao_.dialeto().consultaObterTrava(),
                                    {{QStringLiteral("nome"), nome_}, {QStringLiteral("espera"), espera}});
    if (!q.next() || q.value(0).isNull())
        throw Erro(QStringLiteral("O servidor recusou a trava %1.").arg(nome_));
    return q.value(0).toInt() == 1;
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
