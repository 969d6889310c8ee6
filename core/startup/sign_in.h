#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace quarvo {

class ArquivoIni;
class Conexao;
struct SessaoAtual;

inline constexpr int TentativasDeLogin = 3;
inline const QString MensagemSenhaInvalida = QStringLiteral("Senha inválida");
inline const QString MensagemTentativasExcedidas = QStringLiteral("Tentativas de login excedidas. O sistema será abortado");

struct Credenciais {
    QString login;
    QString senha;
};

// Whoever signs in: the desktop's login dialog, quarvo-cli's standard input.
class PedidoDeLogin {
public:
    virtual ~PedidoDeLogin() = default;
    // The typed login and password; nullopt when the person gave up.
    virtual std::optional<Credenciais> pedir() = 0;
    // The attempt failed (unknown login or another digest).
    virtual void senhaInvalida() = 0;
};

enum class DesfechoLogin { Entrou, Desistiu, TentativasExcedidas };

// The sign-in: for each attempt the working connection is opened with the
// account of the configuration file and the server kind of the session, the
// user looked up and the password's digest compared with the stored one.
// Entrou leaves Login set in the session, and EmpresasDoLogin: the
// companies whose row took the password, the only ones the user may enter.
// After the third failure the connection is closed (TentativasExcedidas).
// Database failures throw ErroBanco.
DesfechoLogin EfetuarLogin(Conexao& conexao, SessaoAtual& sessao, const ArquivoIni& sistemaIni, PedidoDeLogin& pedido);

// The step of every start after the sign-in: the schema brought up to date
// (AtualizarVersaoBanco) and the users' accounts brought in step
// (AjustarContasNoInicio). Returns what the administrator must read.
[[nodiscard]] QStringList PrepararBancoNoInicio(Conexao& conexao, const SessaoAtual& sessao);

// The password digest as tbusuario.senha stores it: the one place it is computed.
QByteArray digestSenha(Conexao& conexao, const QString& senha);

} // namespace quarvo
