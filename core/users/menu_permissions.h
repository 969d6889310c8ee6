#pragma once

#include <QSet>
#include <QString>

namespace quarvo {

class Conexao;
struct SessaoAtual;

// The main-window actions the signed-in user may use in the session's
// company: every one when the user's row of that company has todosmenus
// other than "N", otherwise exactly those named by a tbmenu row (none
// without a row in the company).
struct PermissoesMenu {
    bool todas = true;
    QSet<QString> acoes;

    bool permite(const QString& acao) const { return todas || acoes.contains(acao); }
};

PermissoesMenu LerPermissoesMenu(Conexao& conexao, const SessaoAtual& sessao);

} // namespace quarvo
