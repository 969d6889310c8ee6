#pragma once

#include <QString>

namespace quarvo {

class ArquivoIni;
class Conexao;
struct SessaoAtual;

// Opens the working connection with the settings held in the session and
// the account of the configuration file, and sets the session's hint for
// SQL built at run time. Throws ErroBanco.
void abrirConexaoDeTrabalho(Conexao& conexao, SessaoAtual& sessao, const ArquivoIni& sistemaIni);

// Whether the login exists and the server's digest of the typed password
// equals the stored one exactly. An unknown login is simply "no".
bool senhaConfere(Conexao& conexao, const SessaoAtual& sessao, const QString& login, const QString& senha);

} // namespace quarvo
