#include "core/data/record_actions.h"

#include "core/db/connection.h"

#include <QSqlQuery>

namespace quarvo {

AcoesRegistro acoesHabilitadas(const PermissoesOperacao& p, Dataset::Estado estado, bool temRegistros)
{
    const bool navegando = estado == Dataset::Estado::Navegando;
    const bool editando = estado == Dataset::Estado::Inserindo || estado == Dataset::Estado::Editando;
    return {
        p.incluir && navegando,
        p.alterar && navegando && temRegistros,
        p.excluir && navegando && temRegistros,
        editando,
        editando,
        navegando,
    };
}

PermissoesOperacao lerPermissoes(Conexao& conexao, const QString& login)
{
    QSqlQuery q = conexao.executar(QStringLiteral("select * from tbusuario where login =:Plogin"), {{QStringLiteral("Plogin"), login}});
    PermissoesOperacao p;
    if (q.next()) {
        const auto sim = [&](const char* coluna) { return q.value(QString::fromLatin1(coluna)).toString() == QLatin1String("S"); };
        p.incluir = sim("opincluir");
        p.alterar = sim("opalterar");
        p.excluir = sim("opexcluir");
    }
    return p;
}

} // namespace quarvo
