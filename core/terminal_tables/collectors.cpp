/*
 * Keeps the links between collectors and the people responsible for them in tbresponsavel, and
 * counts collectors by number. The two changing methods check the user's right before they open a
 * transaction, and their work lasts only if confirmar is reached.
 */
#include "core/terminal_tables/collectors.h"

#include "core/users/rights.h"

#include "core/db/connection.h"
#include "core/db/transaction.h"

#include <QSqlQuery>

namespace quarvo {

using namespace Qt::StringLiterals;

// The inner join leaves out a link whose person has no row in tbapontador.
QList<Responsavel> ResponsaveisDoColetor::listar(int idcoletor) const
{
    QSqlQuery q = conexao_.executar(u"select tbresponsavel.idapontador, tbapontador.nome as nomeapontador from tbresponsavel "
                                    "inner join tbapontador on tbapontador.idapontador = tbresponsavel.idapontador "
                                    "and tbresponsavel.idcoletor = :idcoletor order by nomeapontador"_s,
                                    {{u"idcoletor"_s, idcoletor}});
    QList<Responsavel> responsaveis;
    while (q.next())
        responsaveis.append({q.value(0).toString(), q.value(1).toString()});
    return responsaveis;
}

bool ResponsaveisDoColetor::incluir(int idcoletor, const QString& idapontador)
{
    exigirOperacao(conexao_, sessao_, OperacaoRegistro::Incluir);
    Transacao transacao(conexao_);
    const QVariantMap chave = {{u"idcoletor"_s, idcoletor}, {u"idapontador"_s, idapontador}};
    QSqlQuery existe = conexao_.executar(u"select count(*) from tbresponsavel where idcoletor = :idcoletor and idapontador = :idapontador"_s, chave);
    // The pair is looked up inside the transaction that would insert it; when it is there, the
    // method leaves without confirmar, having written nothing.
    if (existe.next() && existe.value(0).toInt() > 0)
        return false;
    conexao_.executar(u"insert into tbresponsavel (idcoletor, idapontador) values (:idcoletor, :idapontador)"_s, chave);
    transacao.confirmar();
    return true;
}

// A pair that does not exist deletes no rows and is not an error.
void ResponsaveisDoColetor::excluir(int idcoletor, const QString& idapontador)
{
    exigirOperacao(conexao_, sessao_, OperacaoRegistro::Excluir);
    Transacao transacao(conexao_);
    conexao_.executar(u"delete from tbresponsavel where idcoletor = :idcoletor and idapontador = :idapontador"_s,
                      {{u"idcoletor"_s, idcoletor}, {u"idapontador"_s, idapontador}});
    transacao.confirmar();
}

// No unit filter, so a number used in another unit counts too; the collector dataset refuses a new
// number when this is above 0.
int coletoresComNumero(Conexao& conexao, int idcoletor)
{
    QSqlQuery q = conexao.executar(u"select count(*) as total from tbcoletor where idcoletor = :idcoletor"_s, {{u"idcoletor"_s, idcoletor}});
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace quarvo
