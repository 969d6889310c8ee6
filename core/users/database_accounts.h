#pragma once

#include <QString>

namespace quarvo {

class Conexao;

// The database account of an application user, on the connection's server.
// Logins are letters, digits and "_" (anything else is refused with Erro
// before a statement runs); the password never appears in a statement's
// text on MySQL, only the server's hash of it. Server refusals throw ErroBanco.
void CriarContaBanco(Conexao& conexao, const QString& login, const QString& senha);
void AlterarSenhaContaBanco(Conexao& conexao, const QString& login, const QString& senha);
void RemoverContaBanco(Conexao& conexao, const QString& login);
// Every privilege with grant option when criarUsuario (server-wide for
// ADMINISTRADOR), then execute and select plus insert, update and delete as
// the user's operation flags say.
void ConcederDireitosBanco(Conexao& conexao, const QString& banco, const QString& login, bool criarUsuario, bool incluir,
                           bool alterar, bool excluir);

} // namespace quarvo
