#pragma once

#include <QString>

namespace quarvo {

class Conexao;

// The database account of an application user, on the connection's server.
// Logins outside the account pattern are refused with Erro before any
// statement runs; on MySQL the password reaches the server only as its
// native hash. Refusals the flow does not expect throw ErroBanco.

// Creates the account (both hosts on MySQL); one that already exists gets
// the password instead, so a repeated save brings both in step.
void CriarContaBanco(Conexao& conexao, const QString& login, const QString& senha);
void AlterarSenhaContaBanco(Conexao& conexao, const QString& login, const QString& senha);
// Drops the account; one that does not exist is no failure.
void RemoverContaBanco(Conexao& conexao, const QString& login);
// Makes the account's rights follow the flags both ways: everything is
// taken back, then reading, then every privilege with grant option when
// criarUsuario (server-wide for ADMINISTRADOR), then execute and select
// plus insert, update and delete as the operation flags say. An account
// that does not exist is given nothing. Returns whether it exists.
bool ConcederDireitosBanco(Conexao& conexao, const QString& banco, const QString& login, bool criarUsuario, bool incluir,
                           bool alterar, bool excluir);

} // namespace quarvo
