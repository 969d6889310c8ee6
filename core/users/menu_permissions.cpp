/*
 * Turns the signed-in user's tbusuario row of the session's company into the set of window actions
 * allowed, reading tbmenu only when that row does not already allow every action.
 */
#include "core/users/menu_permissions.h"

#include "core/db/connection.h"
#include "core/session.h"

#include <QSqlQuery>

namespace quarvo {

PermissoesMenu LerPermissoesMenu(Conexao& conexao, const SessaoAtual& sessao)
{
    QSqlQuery usuario =
        conexao.executar(QStringLiteral("select todosmenus from tbusuario %1 where login = :login and idempresa = :idempresa").arg(sessao.HintNolock),
                         {{QStringLiteral("login"), sessao.Login}, {QStringLiteral("idempresa"), sessao.IdEmpresa}});
    PermissoesMenu p;
    // The row of the company entered decides; without one, nothing is allowed.
    if (usuario.next() && usuario.value(0).toString() != QLatin1String("N"))
        return p;
    p.todas = false;
    QSqlQuery menus =
        conexao.executar(QStringLiteral("select nomemenu from tbmenu %1 where login = :login and idempresa = :idempresa").arg(sessao.HintNolock),
                         {{QStringLiteral("login"), sessao.Login}, {QStringLiteral("idempresa"), sessao.IdEmpresa}});
    while (menus.next())
        p.acoes.insert(menus.value(0).toString());
    return p;
}

} // namespace quarvo
