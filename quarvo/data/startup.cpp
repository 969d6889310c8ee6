/*
 * Takes a fresh context to a signed-in session with an open data module, and then to a chosen
 * company and unit. executarInicializacao copies the stored settings into the session, signs in
 * and prepares the database; SelecionarEmpresaUnidade comes later, because it queries through the
 * connection those steps leave open. The steps share the connection, the session and the ini
 * through Contexto. Any of them can end the program by throwing FimDoPrograma, which the caller
 * has to catch.
 */
#include "quarvo/data/startup.h"

#include "core/base/errors.h"
#include "core/base/version.h"
#include "core/config/system_ini.h"
#include "core/startup/data_module_areas.h"
#include "core/startup/sign_in.h"
#include "core/startup/unit_selection.h"
#include "quarvo/app/context.h"
#include "quarvo/data/config_dialog.h"
#include "quarvo/data/login_dialog.h"
#include "quarvo/data/unit_dialog.h"
#include "quarvo/users/users_window.h"
#include "widgets/messages.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>

namespace quarvo {

namespace {

// A failure of the start-up is shown and ends the program. Until the login
// the boxes belong to the splash, so they show above it, centred on it.
template <typename Passo> void ouTermina(const QString& oQueFalhou, Passo&& passo, QWidget* pai = nullptr)
{
    // Only Erro becomes a message and the end of the program; any other exception leaves the step
    // unchanged.
    try {
        passo();
    } catch (const Erro& erro) {
        mostrarErro(pai, oQueFalhou, erro);
        throw FimDoPrograma{};
    }
}

void configurarPeloDialogo(Contexto& c, QWidget* splash)
{
    // Created once, outside the loop, so a failed attempt runs the same object again instead of a
    // blank one. The loop has two ways out: a configuration that succeeds, or a dismissed dialog,
    // which ends the program.
    TfConfigSistema dialogo(c.sessao, splash);
    // A failure says why and gives the dialog back with what was typed.
    for (;;) {
        if (dialogo.exec() != QDialog::Accepted) {
            mostrarErro(splash, QStringLiteral("Não é possível continuar sem configurar o sistema"));
            throw FimDoPrograma{};
        }
        try {
            ConfigurarSistema(dialogo.opcoes(), c.conexao, c.ini, c.sessao);
            return;
        } catch (const Erro& erro) {
            mostrarErro(splash, QStringLiteral("Não foi possível configurar o sistema."), erro);
        }
    }
}

// The login dialog asks again after each wrong password.
class LoginPeloDialogo : public PedidoDeLogin {
public:
    std::optional<Credenciais> pedir() override
    {
        // Dismissing the dialog gives nullopt, which is how the sign-in learns that the user gave
        // up and tells it from a wrong password.
        if (dialogo_.exec() != QDialog::Accepted)
            return std::nullopt;
        return Credenciais{dialogo_.edLogin->text(), dialogo_.edSenha->text()};
    }
    void senhaInvalida() override { mostrarErro(&dialogo_, MensagemSenhaInvalida); }

private:
    TfmLogin dialogo_;
};

} // namespace

QString VersaoExecutavel()
{
    return versaoDoPrograma();
}

void EfetuarLogin(Contexto& c, QWidget* splash)
{
    // A file without the server account (written by an older version, or
    // unreadable) cannot sign in: it is configured again.
    if (c.sessao.Host.isEmpty() || c.sessao.Banco.isEmpty() || lerConfiguracaoBanco(c.ini).usuario.isEmpty()) {
        configurarPeloDialogo(c, splash);
        if (!c.conexao.aberta())
            return;
    }
    // The splash goes before the login dialog appears, since that dialog has no parent to keep it
    // above.
    if (splash)
        splash->close();

    LoginPeloDialogo dialogo;
    DesfechoLogin desfecho = DesfechoLogin::Desistiu;
    // The call with four arguments picks the overload that does the sign-in, so this is no
    // recursion. If it throws, ouTermina ends the program before desfecho is read.
    ouTermina(QStringLiteral("Não foi possível entrar no sistema."), [&] { desfecho = EfetuarLogin(c.conexao, c.sessao, c.ini, dialogo); });
    if (desfecho == DesfechoLogin::TentativasExcedidas)
        informar(nullptr, MensagemTentativasExcedidas);
    // Giving up ends the program without a box; running out of attempts was announced just above.
    if (desfecho != DesfechoLogin::Entrou)
        throw FimDoPrograma{};
}

void executarInicializacao(Contexto& c, QWidget* splash)
{
    c.sessao.VersaoPrograma = VersaoExecutavel();
    // The session must hold the settings before EfetuarLogin, which tests Host and Banco there.
    copiarParaSessao(lerConfiguracaoBanco(c.ini), c.sessao);

    c.conexao.definirAutoCommit(true);
    EfetuarLogin(c, splash);
    QStringList avisos;
    ouTermina(QStringLiteral("Não foi possível preparar o banco de dados."), [&] {
        // Auto-commit is on during the login and goes off before the data module is opened on the
        // same connection.
        c.conexao.definirAutoCommit(false);
        c.dados = abrirModuloDeDados(c.conexao, c.sessao);
        c.sessao.PortaIButton = lerPortaIButton(c.ini);
        avisos = PrepararBancoNoInicio(c.conexao, c.sessao);
    });
    // What the administrator must know about the database: the program goes on.
    for (const QString& aviso : std::as_const(avisos))
        alertar(splash, aviso);
}

void SelecionarEmpresaUnidade(Contexto& c, QWidget* pai)
{
    if (contarUnidades(c.conexao) == 0) {
        if (!perguntar(pai, QStringLiteral("Não há unidade cadastrada!\rDeseja cadastrar agora?"))) {
            c.conexao.fechar();
            throw FimDoPrograma{};
        }
        // The parent may be another kind of widget, or null; the users window then gets no menu
        // bar.
        auto* principal = qobject_cast<QMainWindow*>(pai);
        TfUsuario usuarios(c, principal ? principal->menuBar() : nullptr, pai);
        usuarios.exec();
    }

    QList<ParEmpresaUnidade> pares = paresParaEntrar(c.conexao, c.sessao);
    // A user without pairs is granted the default one and the list is read again. Only a second
    // empty list closes the connection and ends the program.
    if (pares.isEmpty()) {
        concederParPadrao(c.conexao, c.sessao);
        pares = paresParaEntrar(c.conexao, c.sessao);
        if (pares.isEmpty()) {
            alertar(pai, QStringLiteral("Sistema abortado! Não foi criado o relacionamento."));
            c.conexao.fechar();
            throw FimDoPrograma{};
        }
    }

    // A single pair is taken without asking. With two or more, the dialog's choice replaces this
    // first one.
    ParEmpresaUnidade escolhido = pares.first();
    if (pares.size() > 1) {
        TfLoginEmpresa dialogo(c, pai);
        if (dialogo.exec() != QDialog::Accepted) {
            c.conexao.fechar();
            throw FimDoPrograma{};
        }
        escolhido = dialogo.escolhido();
    }
    c.sessao.IdEmpresa = escolhido.idEmpresa;
    c.sessao.NomeEmpresa = escolhido.nomeEmpresa;
    c.sessao.IdUnidade = escolhido.idUnidade;
    c.sessao.NomeUnidade = escolhido.nomeUnidade;
    carregarNomes(c.conexao, c.sessao);
}

} // namespace quarvo
