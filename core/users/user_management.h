#pragma once

#include "core/users/database_accounts.h"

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

// Whether the signed-in user manages users (criarusuario in the session's
// company).
bool podeCriarUsuarios(Conexao& conexao, const SessaoAtual& sessao);

// The checks of a save, without writing: required fields and export kinds,
// column widths, the login's form and uniqueness (new users), and the
// signed-in user's rights (Direitos): insert or change records; a new user,
// someone else's row or anyone's rights only by who manages users. Recusa.
void ValidarUsuario(Conexao& conexao, const SessaoAtual& sessao, const Usuario& usuario, bool novo);

// The routines below change users and their accesses; each checks the
// signed-in user's rights first (Recusa naming what is missing). Their
// database accounts (unless the installation is masked) are changed after
// the rows are committed, through an AdministradorDeContas: pedirConta is
// asked for a server account when the program's own may not manage
// accounts. A refused account statement comes back as a warning naming
// what failed; the next save brings the account in step. The program
// touches only the accounts of its users (exigirContaAdministravel), and a
// new login never takes over an account of the server that is not one.

// Saves a new user (with the typed password, which must be one the digest
// can hold and, for a login another company has, the same as there) or a
// changed one. The account's rights follow what the login's rows of every
// company allow together. Throws Recusa (nothing written) or ErroBanco.
QStringList GravarUsuario(Conexao& conexao, const SessaoAtual& sessao, const Usuario& usuario, bool novo, const QString& senha = {},
                          const PedirContaDoServidor& pedirConta = {});
// The digest in every company's row of the login, then the account's
// password. One's own password needs no right; anyone else's needs the
// right to manage users and to change records. The current password again
// is no failure (and repairs a lost account).
QStringList AlterarSenhaUsuario(Conexao& conexao, const SessaoAtual& sessao, const QString& login, int idempresa, const QString& senha,
                                const PedirContaDoServidor& pedirConta = {});
// The row, its menu entries and (when no other row has the login) its
// company/unit pairs in one transaction; then the account. The signed-in
// user cannot delete itself.
QStringList ExcluirUsuario(Conexao& conexao, const SessaoAtual& sessao, const QString& login, int idempresa,
                           const PedirContaDoServidor& pedirConta = {});

// On every start: the accounts are given their rights again when the start
// created tables (every user's, whose rights now cover them), and when an
// account of a user who does not manage users still holds rights on the
// whole database or server or a grant option, as earlier versions gave.
// Nothing to do for a masked installation. When the program's account may
// not grant rights, or an account refuses, the warning names the accounts
// or tables and what to do; it never throws for that.
QStringList AjustarContasNoInicio(Conexao& conexao, const SessaoAtual& sessao, const QStringList& tabelasCriadas);

// A company/unit pair the user may log into; adding one that exists or
// removing one that does not changes nothing.
void LiberarUnidade(Conexao& conexao, const SessaoAtual& sessao, const QString& login, int idempresa, int idunidade);
void RetirarUnidade(Conexao& conexao, const SessaoAtual& sessao, const QString& login, int idempresa, int idunidade);

// Grants the main-window action to the user in the user's company, or takes
// it back when it was granted; true when it is granted now. Refused (Recusa)
// for a user with every menu, or one not saved yet.
bool AlternarMenu(Conexao& conexao, const SessaoAtual& sessao, const QString& login, int idempresa, const QString& nomeMenu,
                  const QString& descricao);
// Grants the action or takes it back, whatever its state now; rights as
// AlternarMenu's, checked before anything is read.
void DefinirMenu(Conexao& conexao, const SessaoAtual& sessao, const QString& login, int idempresa, const QString& nomeMenu, const QString& descricao,
                 bool permitido);
// The actions granted to the user in the company.
QStringList MenusDoUsuario(Conexao& conexao, const QString& login, int idempresa);

inline const QString MensagemTodosOsMenus = QStringLiteral("Não é permitido selecionar este ítem.\rUsuário com acesso a Todos os Menus!");

} // namespace quarvo
