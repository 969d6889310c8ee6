#pragma once

#include "core/data/record_actions.h"
#include "core/users/menu_permissions.h"

#include <QString>

namespace quarvo {

class Conexao;
struct SessaoAtual;

// What the signed-in user may do in the session's company: open a menu
// action (its tbmenu rows, or every action with todosmenus),
// insert, change and delete records (the three operation flags), and manage
// users (criarusuario). Read from the user's row of that company and its
// menu rows each time it is asked, so that a right taken away holds at once.
// The one place the windows, the core routines and quarvo-cli ask; every
// refusal is a Recusa that names the right that is missing.
class Direitos {
public:
    static Direitos ler(Conexao& conexao, const SessaoAtual& sessao);

    const PermissoesMenu& menus() const { return menus_; }
    const PermissoesOperacao& operacoes() const { return operacoes_; }
    bool gereUsuarios() const { return gereUsuarios_; }

    // acao: the main window's action name; legenda: its caption.
    void exigirAcao(const QString& acao, const QString& legenda) const;
    void exigir(OperacaoRegistro operacao) const;
    void exigirGestaoDeUsuarios() const;

private:
    QString login_;
    PermissoesMenu menus_;
    PermissoesOperacao operacoes_;
    bool gereUsuarios_ = false;
};

// Reads the rights and checks one.
void exigirOperacao(Conexao& conexao, const SessaoAtual& sessao, OperacaoRegistro operacao);
void exigirGestaoDeUsuarios(Conexao& conexao, const SessaoAtual& sessao);

} // namespace quarvo
