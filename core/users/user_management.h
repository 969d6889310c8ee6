#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quarvo {

class Conexao;
struct SessaoAtual;

// An application user as the users window and quarvo-cli edit it: one
// tbusuario row (login and company are its key). The three export flags
// have no default: a user cannot be saved until each is set.
struct Usuario {
    QString login;
    int idempresa = 0;
    QString nome;
    QString email;
    QString telefone;
    QString ramal;
    QString celular;
    bool ativo = true;
    bool acessoIntegral = false;
    bool todasOperacoes = false;
    bool todosMenus = false;
    bool criarUsuario = false;
    bool incluir = false;
    bool alterar = false;
    bool excluir = false;
    bool imprimir = false;
    std::optional<bool> exportaProducao;
    std::optional<bool> exportaAbastecimento;
    std::optional<bool> exportaHoraMecanica;
};

std::optional<Usuario> LerUsuario(Conexao& conexao, const QString& login, int idempresa);
// Every user, by company and login.
QList<Usuario> ListarUsuarios(Conexao& conexao);

// Only a signed-in user with criarusuario creates users and changes rights.
bool podeCriarUsuarios(Conexao& conexao, const SessaoAtual& sessao);
// Recusa when the signed-in user may not.
void exigirQuemCriaUsuarios(Conexao& conexao, const SessaoAtual& sessao);

// The checks of a save, without writing: required fields and export kinds,
// column widths, the login's form and uniqueness (new users), and that only
// someone who may create users creates one or changes rights. Recusa.
void ValidarUsuario(Conexao& conexao, const SessaoAtual& sessao, const Usuario& usuario, bool novo);

// Saves a new user (with the typed password) or a changed one. The row is
// checked and committed first; only then do the account statements run
// (they commit by themselves on MySQL), so a refused save never leaves an
// account behind, and a refused account statement leaves the committed row
// and comes back as a warning naming what failed; the next save brings the
// account in step. A masked installation runs no account statement. Throws
// Recusa (a rule refused the row: nothing written) or ErroBanco.
QStringList GravarUsuario(Conexao& conexao, const SessaoAtual& sessao, const Usuario& usuario, bool novo, const QString& senha = {});
// The stored digest and then the account's password (both hosts).
QStringList AlterarSenhaUsuario(Conexao& conexao, const SessaoAtual& sessao, const QString& login, int idempresa, const QString& senha);
// The row, its menu entries and (when no other row has the login) its
// company/unit pairs in one transaction; then the account (unless masked).
// The signed-in user cannot delete itself.
QStringList ExcluirUsuario(Conexao& conexao, const SessaoAtual& sessao, const QString& login, int idempresa);

// A company/unit pair the user may log into; adding one that exists or
// removing one that does not changes nothing.
void LiberarUnidade(Conexao& conexao, const QString& login, int idempresa, int idunidade);
void RetirarUnidade(Conexao& conexao, const QString& login, int idempresa, int idunidade);

// Grants the main-window action to the user in the user's company, or takes
// it back when it was granted; true when it is granted now. Refused (Recusa)
// for a user with every menu, or one not saved yet.
bool AlternarMenu(Conexao& conexao, const SessaoAtual& sessao, const QString& login, int idempresa, const QString& nomeMenu,
                  const QString& descricao);
// The actions granted to the user in the company.
QStringList MenusDoUsuario(Conexao& conexao, const QString& login, int idempresa);

inline const QString MensagemTodosOsMenus = QStringLiteral("Não é permitido selecionar este ítem.\rUsuário com acesso a Todos os Menus!");

} // namespace quarvo
