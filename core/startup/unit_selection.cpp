/*
 * Finds which company and unit a signed-in user can work in, and records the choice in the
 * session. The pairs are read from the access rows in tbusuarioempresa, then narrowed to the
 * companies that took the password at sign-in. A user without pairs can be given a default one,
 * which needs sessao.Login to be set already. The names are loaded last, since they are looked up
 * by the IdEmpresa and IdUnidade the session holds by then.
 */
#include "core/startup/unit_selection.h"

#include "core/db/connection.h"
#include "core/session.h"

#include <QSqlQuery>

namespace quarvo {

namespace {

// For SQL written with a literal "with (nolock)": the connected server's dialect decides what
// becomes of the hint. Statements with a %1 take sessao.HintNolock instead.
QString adaptar(Conexao& conexao, const QString& sql)
{
    return conexao.dialeto().ajustarNolock(sql);
}

} // namespace

int contarUnidades(Conexao& conexao)
{
    QSqlQuery q = conexao.executar(adaptar(conexao, QStringLiteral("Select count(*) as TotalUnidade from tbunidade with (nolock)")));
    return q.next() ? q.value(0).toInt() : 0;
}

QList<ParEmpresaUnidade> paresDoUsuario(Conexao& conexao, const QString& login, const std::optional<QString>& filtro)
{
    // Units are matched by number and company together, so an access row naming a unit its company
    // does not have yields no pair.
    QString sql = QStringLiteral("Select u.idunidade,  d.nomeunidade, e.*, c.nomecidade, c.idestado, c.idpais from tbempresa e with (nolock) "
                                 "inner join tbcidade c  with (nolock) on c.idcidade = e.idcidade inner join tbusuarioempresa u  with (nolock) "
                                 "on u.idempresa = e.idempresa inner join tbunidade d  with (nolock) on d.idunidade = u.idunidade and "
                                 "d.idempresa = e.idempresa ");
    QVariantMap parametros{{QStringLiteral("plogin"), login}};
    if (!filtro) {
        sql += QStringLiteral("where u.login = :plogin ");
    } else {
        // The parentheses around the "or" matter: "and" binds tighter, so without them a match on
        // the company name would bring in other logins' pairs. A filter of "norte" is bound as
        // "%norte%" and serves both comparisons.
        sql += QStringLiteral("where (u.login = :plogin) and (d.nomeunidade like :ptexto or e.nome like :ptexto) ");
        parametros.insert(QStringLiteral("ptexto"), QString(QLatin1Char('%') + *filtro + QLatin1Char('%')));
    }
    sql += QStringLiteral("order by e.nome, d.nomeunidade");

    QList<ParEmpresaUnidade> pares;
    QSqlQuery q = conexao.executar(adaptar(conexao, sql), parametros);
    while (q.next())
        pares.append({q.value(QStringLiteral("idempresa")).toInt(), q.value(QStringLiteral("nome")).toString(),
                      q.value(QStringLiteral("idunidade")).toInt(), q.value(QStringLiteral("nomeunidade")).toString()});
    return pares;
}

QList<ParEmpresaUnidade> paresParaEntrar(Conexao& conexao, const SessaoAtual& sessao, const std::optional<QString>& filtro)
{
    QList<ParEmpresaUnidade> pares = paresDoUsuario(conexao, sessao.Login, filtro);
    // With EmpresasDoLogin holding 2 and 5, a pair of company 3 is dropped even though the access
    // row exists. An empty list restricts nothing.
    if (!sessao.EmpresasDoLogin.isEmpty())
        pares.removeIf([&](const ParEmpresaUnidade& p) { return !sessao.EmpresasDoLogin.contains(p.idEmpresa); });
    return pares;
}

void concederParPadrao(Conexao& conexao, SessaoAtual& sessao)
{
    QSqlQuery empresas = conexao.executar(QStringLiteral("select idempresa from tbempresa %1 order by idempresa ").arg(sessao.HintNolock));
    // Ordering by idempresa makes the first row the lowest company. With no company at all,
    // IdEmpresa keeps the value it had.
    if (empresas.next())
        sessao.IdEmpresa = empresas.value(0).toInt();
    // A unit already set in the session is kept; only 0 becomes 1.
    if (sessao.IdUnidade == 0)
        sessao.IdUnidade = 1;

    const QVariantMap par{
        {QStringLiteral("pidunidade"), sessao.IdUnidade}, {QStringLiteral("pidempresa"), sessao.IdEmpresa}, {QStringLiteral("plogin"), sessao.Login}};
    QSqlQuery existe =
        conexao.executar(adaptar(conexao,
                                 QStringLiteral("select count(*) from tbusuarioempresa u with (nolock) inner join tbempresa e with (nolock) "
                                                "on e.idempresa = u.idempresa inner join tbunidade d with (nolock) on d.idunidade = "
                                                "u.idunidade and d.idempresa = u.idempresa where u.login = :plogin and u.idunidade = "
                                                ":pidunidade and u.idempresa = :pidempresa")),
                         par);
    // The session already carries the pair at this point, so returning early skips only the
    // insert.
    if (existe.next() && existe.value(0).toInt() > 0)
        return;
    conexao.iniciarTransacao();
    conexao.executar(QStringLiteral("insert into tbusuarioempresa (idunidade, idempresa, login) values (:pidunidade, :pidempresa, :plogin)"), par);
    conexao.commit();
}

void carregarNomes(Conexao& conexao, SessaoAtual& sessao)
{
    QSqlQuery unidade = conexao.executar(adaptar(conexao, QStringLiteral("select * from tbunidade with (nolock) where idunidade = :pidunidade")),
                                         {{QStringLiteral("pidunidade"), sessao.IdUnidade}});
    if (unidade.next())
        sessao.NomeUnidade = unidade.value(QStringLiteral("nomeunidade")).toString();
    // The left join still finds a company whose city is missing, unlike the inner join in
    // paresDoUsuario. When no row comes back, the name in the session stays as it was.
    QSqlQuery empresa =
        conexao.executar(adaptar(conexao,
                                 QStringLiteral("Select e.*, c.nomecidade, c.idestado, c.idpais from tbempresa e  with (nolock) left join "
                                                "tbcidade c  with (nolock) on c.idcidade = e.idcidade where e.idempresa = :pidempresa")),
                         {{QStringLiteral("pidempresa"), sessao.IdEmpresa}});
    if (empresa.next())
        sessao.NomeEmpresa = empresa.value(QStringLiteral("nome")).toString();
}

} // namespace quarvo
