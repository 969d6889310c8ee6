#include "startup.h"

#include "app/context.h"
#include "app/messages.h"
#include "config_dialog.h"
#include "core/config/system_ini.h"
#include "core/errors.h"
#include "core/schema/schema_version.h"
#include "core/startup/login.h"
#include "core/startup/unit_selection.h"
#include "login_dialog.h"
#include "unit_dialog.h"

#include <QLineEdit>
#include <QLocale>

namespace quarvo {

namespace {

// A failure of the start-up is shown and ends the program.
template <typename Passo>
void ouTermina(Passo&& passo, QWidget* pai = nullptr)
{
    try {
        passo();
    } catch (const Erro& erro) {
        mostrarErro(pai, erro.mensagem());
        throw FimDoPrograma{};
    }
}

void configurarPeloDialogo(Contexto& c)
{
    TfConfigSistema dialogo(c.sessao);
    if (dialogo.exec() != QDialog::Accepted) {
        mostrarErro(nullptr, QStringLiteral("Não é possível continuar sem configurar o sistema"));
        throw FimDoPrograma{};
    }
    ouTermina([&] { ConfigurarSistema(dialogo.opcoes(), c.conexao, c.ini, c.sessao); });
}

} // namespace

QString VersaoExecutavel()
{
    return QStringLiteral(QUARVO_VERSAO);
}

void EfetuarLogin(Contexto& c, QWidget* splash)
{
    if (c.sessao.Host.isEmpty() || c.sessao.Banco.isEmpty()) {
        configurarPeloDialogo(c);
        if (!c.conexao.aberta())
            return;
    }
    if (splash)
        splash->close();

    TfmLogin dialogo;
    for (int tentativas = 0;;) {
        if (dialogo.exec() != QDialog::Accepted)
            throw FimDoPrograma{};
        c.sessao.Login = dialogo.edLogin->text();
        const QString senha = dialogo.edSenha->text();
        bool confere = false;
        ouTermina([&] {
            abrirConexaoDeTrabalho(c.conexao, c.sessao, c.ini);
            confere = senhaConfere(c.conexao, c.sessao, c.sessao.Login, senha);
        });
        if (confere)
            return;
        mostrarErro(&dialogo, QStringLiteral("Senha inválida"));
        if (++tentativas > 2) {
            c.conexao.fechar();
            informar(nullptr, QStringLiteral("Tentativas de login excedidas. O sistema será abortado"));
            throw FimDoPrograma{};
        }
    }
}

void executarInicializacao(Contexto& c, QWidget* splash)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    c.sessao.VersaoPrograma = VersaoExecutavel();
    copiarParaSessao(lerConfiguracaoBanco(c.ini), c.sessao);

    c.conexao.definirAutoCommit(true);
    EfetuarLogin(c, splash);
    ouTermina([&] {
        c.conexao.definirAutoCommit(false);
        c.dados = std::make_unique<Dados>(c.conexao, c.sessao);
        c.dados->prepararComandos();
        c.dados->AjustarNolock();
        c.dados->ConverterSQLMinusculas();
        c.sessao.PortaIButton = lerPortaIButton(c.ini);
        AtualizarVersaoBanco(c.conexao);
    });
}

void SelecionarEmpresaUnidade(Contexto& c, QWidget* pai)
{
    if (contarUnidades(c.conexao) == 0
        && !perguntar(pai, QStringLiteral("Não há unidade cadastrada!\rDeseja cadastrar agora?"))) {
        c.conexao.fechar();
        throw FimDoPrograma{};
    }

    QList<ParEmpresaUnidade> pares = paresDoUsuario(c.conexao, c.sessao.Login);
    if (pares.isEmpty()) {
        concederParPadrao(c.conexao, c.sessao);
        pares = paresDoUsuario(c.conexao, c.sessao.Login);
        if (pares.isEmpty()) {
            alertar(pai, QStringLiteral("Sistema abortado! Não foi criado o relacionamento."));
            c.conexao.fechar();
            throw FimDoPrograma{};
        }
    }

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
