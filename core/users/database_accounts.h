#pragma once

#include "core/base/errors.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quarvo {

class Conexao;

// The database account of an application user, on the connection's server.
// Logins outside the account pattern are refused with Erro before any
// statement runs; on MySQL the password reaches the server only as its
// native hash. Refusals the flow does not expect throw ErroBanco.

// A server account an administrator types when the program's own account
// may not manage accounts: used for the occasion, never stored.
struct ContaDoServidor {
    QString usuario;
    QString senha;
};
// Asks for one; nullopt when the person gave up.
using PedirContaDoServidor = std::function<std::optional<ContaDoServidor>()>;

// Neither the program's account nor one given may manage accounts.
class SemContaAdministrativa : public Recusa {
public:
    using Recusa::Recusa;
};

// Where the account statements run: the program's connection when its
// account may create accounts and grant rights; otherwise a connection of
// its own to the same server and database with the account pedir gives,
// asked for once, when first needed.
class AdministradorDeContas {
public:
    AdministradorDeContas(Conexao& programa, PedirContaDoServidor pedir);
    ~AdministradorDeContas();
    AdministradorDeContas(const AdministradorDeContas&) = delete;
    AdministradorDeContas& operator=(const AdministradorDeContas&) = delete;

    // Throws SemContaAdministrativa, saying what is missing, when neither
    // account may.
    Conexao& conexao();
    Conexao& programa() { return programa_; }

private:
    Conexao& programa_;
    PedirContaDoServidor pedir_;
    std::unique_ptr<Conexao> propria_;
};

// The program touches only the server accounts of its users: never the
// server's own accounts (root, mysql.*, mariadb.sys, sa…), the program's
// connection account or the administrator's. Recusa otherwise.
void exigirContaAdministravel(AdministradorDeContas& contas, const QString& login);
// Whether the server holds an account of that name.
bool ContaExiste(Conexao& conexao, const QString& login);

// Creates the account (both hosts on MySQL); one that already exists gets
// the password instead, so a repeated save brings both in step.
void CriarContaBanco(AdministradorDeContas& contas, const QString& login, const QString& senha);
// Drops the account; one that does not exist is no failure.
void RemoverContaBanco(AdministradorDeContas& contas, const QString& login);
// Makes the account's rights follow the flags both ways: every right it
// holds at any level is taken back, then those of the dialect's
// comandosConcederDireitos given, table by table over the database's tables
// as they are now. An account that does not exist is given nothing.
// Returns whether it exists.
bool ConcederDireitosBanco(AdministradorDeContas& contas, const QString& banco, const QString& login, bool gereUsuarios, bool incluir, bool alterar,
                           bool excluir);

} // namespace quarvo
