/*
 * Turns a user's three operation flags into decisions. lerPermissoes takes them from the database
 * once, and acoesHabilitadas and exigirOperacao then work from that copy, the first to say what a
 * window offers and the second to stop an operation. A change in the table counts only after the
 * flags are read again.
 */
#include "core/data/record_actions.h"

#include "core/base/errors.h"
#include "core/db/connection.h"

#include <QSqlQuery>

namespace quarvo {

bool PermissoesOperacao::permite(OperacaoRegistro operacao) const
{
    switch (operacao) {
    case OperacaoRegistro::Incluir:
        return incluir;
    case OperacaoRegistro::Alterar:
        return alterar;
    case OperacaoRegistro::Excluir:
        return excluir;
    }
    return false;
}

AcoesRegistro acoesHabilitadas(const PermissoesOperacao& p, Dataset::Estado estado, bool temRegistros)
{
    const bool navegando = estado == Dataset::Estado::Navegando;
    const bool editando = estado == Dataset::Estado::Inserindo || estado == Dataset::Estado::Editando;
    // The values follow the order of the fields of AcoesRegistro. With all rights, Navegando and
    // no rows, only incluir and localizar are true.
    return {
        p.incluir && navegando, p.alterar && navegando && temRegistros, p.excluir && navegando && temRegistros, editando, editando, navegando,
    };
}

PermissoesOperacao lerPermissoes(Conexao& conexao, const QString& login, int idempresa)
{
    QSqlQuery q =
        conexao.executar(QStringLiteral("select opincluir, opalterar, opexcluir from tbusuario where login = :login and idempresa = :idempresa"),
                         {{QStringLiteral("login"), login}, {QStringLiteral("idempresa"), idempresa}});
    PermissoesOperacao p;
    if (q.next()) {
        // Only a capital "S" grants the right; a null reads as an empty text and refuses.
        const auto sim = [&](int coluna) { return q.value(coluna).toString().trimmed() == QLatin1String("S"); };
        p.incluir = sim(0);
        p.alterar = sim(1);
        p.excluir = sim(2);
    }
    return p;
}

void exigirOperacao(const PermissoesOperacao& permissoes, OperacaoRegistro operacao, const QString& login)
{
    if (permissoes.permite(operacao))
        return;
    static const char* const verbos[] = {"incluir", "alterar", "excluir"};
    static const char* const direitos[] = {"Incluir", "Alterar", "Excluir"};
    // The enum's number indexes both lists, so they must keep its order: Alterar is 1 and gives
    // "alterar".
    const int i = int(operacao);
    throw SemDireito(QStringLiteral("O usuário %1 não tem permissão para %2 registros (direito \"%3\" das Operações).")
                         .arg(login, QString::fromLatin1(verbos[i]), QString::fromLatin1(direitos[i])));
}

} // namespace quarvo
