#pragma once

#include <QString>

#include <optional>

namespace quarvo {

class ArquivoIni;
class Conexao;
struct SessaoAtual;

// Signs in as an application user exactly as the login dialog checks it,
// fixes company and unit (the given pair, which must be one of the user's,
// or the user's only pair, or the default grant when there is none) and
// leaves the connection without auto-commit. The every-start step is the
// caller's, once the command's right is known.
// Throws Erro with the reason.
void entrarComoUsuario(Conexao& conexao, SessaoAtual& sessao, const ArquivoIni& ini, const QString& login, const QString& senha,
                       std::optional<int> empresa, std::optional<int> unidade);

} // namespace quarvo
