// Users with different rights against every guarded action of the windows:
// what the window offers and what the core routine behind it lets through
// must agree, and both must match the user's rights.
#include "tests/core/query_rows.h"
#include "tests/quarvo/gui_script.h"
#include "tests/quarvo/window_context.h"

#include "core/base/errors.h"
#include "core/data/data_module.h"
#include "core/data/dataset.h"
#include "core/masterdata/places.h"
#include "core/masterdata/registration_forms.h"
#include "core/startup/data_module_areas.h"
#include "core/users/rights.h"
#include "core/users/user_management.h"
#include "quarvo/data/main_window.h"
#include "quarvo/masterdata/places_window.h"
#include "quarvo/masterdata/registration_window.h"
#include "quarvo/users/users_window.h"

#include <QAction>
#include <QMenuBar>
#include <QPushButton>

#include <functional>

using namespace quarvo;

namespace {

// Three accounts with different rights are stored in the database, and the guarded actions are
// tried as one account after the other. For a try, a helper opens the real window, notes whether
// the action is offered, and then calls the core routine directly, so that a refusal by the core
// is seen even where the window would have stopped the user. Both answers come back as a pair and
// are compared with one expected value. The current user is a name in the shared session, so the
// switch of account must come before the helper runs.
struct Perfil {
    const char* login;
    bool incluir, alterar, excluir, gereUsuarios, todosMenus;
    QStringList menus;
};

// CONSULTA has a menu of its own but no record rights, so a refused insert, change or delete comes
// from the flags and not from an account without access to anything.
const Perfil Consulta{"CONSULTA", false, false, false, false, false, {QStringLiteral("acCadOperacoes")}};
const Perfil Operador{"OPERADOR", true, true, false, false, false, {QStringLiteral("acEquipColetar"), QStringLiteral("acCadOperacoes")}};
const Perfil Gestor{"GESTOR", true, true, true, true, true, {}};

// What the window offers, and whether the core routine behind it ran.
struct Resultado {
    bool janela;
    bool nucleo;
};

// SemDireito alone counts as a refusal. Another exception, such as a database error, leaves this
// function and fails the test instead of being taken for a missing right.
bool passa(const std::function<void()>& tentativa)
{
    try {
        tentativa();
        return true;
    } catch (const SemDireito&) {
        return false;
    }
}

class TabelaDeDireitos : public ComContextoAposLogin {
protected:
    void SetUp() override
    {
        ComContextoAposLogin::SetUp();
        contexto.sessao.ConexaoMascarada = true; // the accounts are another test's
        contexto.sessao.NomeEmpresa = QStringLiteral("Empresa inicial");
        for (const Perfil* p : {&Consulta, &Operador, &Gestor}) {
            Usuario u;
            u.login = QString::fromLatin1(p->login);
            u.idempresa = 1;
            u.nome = u.login;
            u.incluir = p->incluir;
            u.alterar = p->alterar;
            u.excluir = p->excluir;
            u.criarUsuario = p->gereUsuarios;
            u.todosMenus = p->todosMenus;
            // The export flags are the same for the three accounts, so no difference between their
            // results can come from them.
            u.exportaProducao = u.exportaAbastecimento = u.exportaHoraMecanica = true;
            GravarUsuario(contexto.conexao, contexto.sessao, u, true, QStringLiteral("x"));
            LiberarUnidade(contexto.conexao, contexto.sessao, u.login, 1, 1);
            for (const QString& menu : p->menus)
                AlternarMenu(contexto.conexao, contexto.sessao, u.login, 1, menu, menu);
        }
        contexto.dados = abrirModuloDeDados(contexto.conexao, contexto.sessao);
    }

    // Changes the user without a login: the connection, the data module and the stored accounts
    // stay. Operation 1 is put back as COLHEITA because the change and delete cases use it up.
    // OPERADOR, for example, renames it just before GESTOR makes the same change, which without
    // the reset would change nothing.
    void entrarComo(const Perfil& p)
    {
        contexto.sessao.Login = QString::fromLatin1(p.login);
        contexto.conexao.executar(QStringLiteral("delete from tboperacao where idoperacao = 1"));
        contexto.conexao.executar(QStringLiteral("insert into tboperacao (idoperacao, descricao, idunidade) values (1, 'COLHEITA', 1)"));
        contexto.conexao.commit();
    }

    Resultado menu(const char* acao, const char* legenda)
    {
        TfmMain principal(contexto);
        QAction* a = principal.acao(QString::fromLatin1(acao));
        // An entry that is hidden and one that is greyed out both count as not offered.
        const bool oferece = a->isVisible() && a->isEnabled();
        return {oferece,
                passa([&] { Direitos::ler(contexto.conexao, contexto.sessao).exigirAcao(QString::fromLatin1(acao), QString::fromUtf8(legenda)); })};
    }

    Resultado operacao(OperacaoRegistro qual)
    {
        Dataset& operacoes = contexto.dados->dataset(QStringLiteral("tbOperacao"));
        operacoes.definirParametro(QStringLiteral("pidoperacao"), 1);
        TfCadastro janela(contexto, *cadastro("TfOperacao"));
        janela.show();
        esperar(10);
        QAction* acao = qual == OperacaoRegistro::Incluir ? janela.ActIncluir
            : qual == OperacaoRegistro::Alterar           ? janela.ActAlterar
                                                          : janela.ActExcluir;
        const bool oferece = acao->isEnabled();
        // The whole sequence runs inside one attempt, so a refusal counts whether it is raised on
        // entering the insert or edit or on saving it.
        const bool passou = passa([&] {
            if (qual == OperacaoRegistro::Incluir) {
                operacoes.inserir();
                operacoes.definirValor(QStringLiteral("idoperacao"), 2);
                operacoes.definirValor(QStringLiteral("descricao"), QStringLiteral("PLANTIO"));
                operacoes.gravar();
            } else if (qual == OperacaoRegistro::Alterar) {
                operacoes.editar();
                operacoes.definirValor(QStringLiteral("descricao"), QStringLiteral("COLHEITA MECANIZADA"));
                operacoes.gravar();
            } else {
                operacoes.excluir();
            }
        });
        // A refusal can leave the dataset in the middle of an insert or edit. The next try uses
        // the same data module, so it has to find the dataset browsing again.
        if (operacoes.estado() != Dataset::Estado::Navegando)
            operacoes.cancelar();
        // Takes away the row of a permitted insert; OPERADOR's operation 2 would otherwise still
        // be there when GESTOR inserts the same number. After a refusal this deletes nothing.
        contexto.conexao.executar(QStringLiteral("delete from tboperacao where idoperacao = 2"));
        contexto.conexao.commit();
        return {oferece, passou};
    }

    Resultado novoPais()
    {
        TfCidade janela(contexto);
        janela.show();
        esperar(10);
        const bool oferece = janela.ActIncluir->isEnabled();
        const bool passou = passa([&] {
            // The code comes from the login, OPE for OPERADOR and GES for GESTOR, because nothing
            // removes these countries between the tries.
            CadastroDeLugares(contexto.conexao, contexto.sessao).gravarPais({}, {contexto.sessao.Login.left(3), QStringLiteral("PAIS")});
        });
        return {oferece, passou};
    }

    Resultado novoUsuario()
    {
        TfmMain principal(contexto);
        TfUsuario janela(contexto, principal.menuBar());
        janela.show();
        esperar(10);
        const bool oferece = janela.ActIncluir->isEnabled();
        Usuario u;
        // A login per profile, such as NOVO_GESTOR, so that an account left by one try does not
        // stand in the way of another.
        u.login = QStringLiteral("NOVO_") + contexto.sessao.Login;
        u.idempresa = 1;
        u.nome = u.login;
        u.criarUsuario = true;
        u.exportaProducao = u.exportaAbastecimento = u.exportaHoraMecanica = true;
        return {oferece, passa([&] { GravarUsuario(contexto.conexao, contexto.sessao, u, true, QStringLiteral("x")); })};
    }

    Resultado senhaDoAdministrador()
    {
        TfmMain principal(contexto);
        TfUsuario janela(contexto, principal.menuBar());
        janela.show();
        janela.mostrarUsuario(QStringLiteral("ADMINISTRADOR"), 1);
        esperar(10);
        // Either way counts as an offer, the password button or the edit action: a user without
        // the right must find neither.
        const bool oferece = janela.btAlteraSenha->isVisible() || janela.ActAlterar->isEnabled();
        return {oferece,
                passa([&] { AlterarSenhaUsuario(contexto.conexao, contexto.sessao, QStringLiteral("ADMINISTRADOR"), 1, QStringLiteral("tomada")); })};
    }

    Resultado propriaSenha()
    {
        TfmMain principal(contexto);
        TfUsuario janela(contexto, principal.menuBar());
        janela.show();
        esperar(10);
        const bool oferece = janela.btAlteraSenha->isVisible();
        // The password changed is that of whoever is in the session. Later tries do not depend on
        // it, since entrarComo asks for no password.
        return {oferece, passa([&] { AlterarSenhaUsuario(contexto.conexao, contexto.sessao, contexto.sessao.Login, 1, QStringLiteral("minha")); })};
    }

    // Gives nullptr for an unknown class. The caller dereferences the result at once, so the name
    // asked for must be in the list.
    static const DefinicaoCadastro* cadastro(const char* classe)
    {
        for (const DefinicaoCadastro* d : todosOsCadastros())
            if (d->classe == QLatin1String(classe))
                return d;
        return nullptr;
    }
};

TEST_F(TabelaDeDireitos, JanelaENucleoConcordamComOsDireitos)
{
    const struct {
        const char* acao;
        std::function<Resultado()> tentar;
        bool consulta, operador, gestor;
    } casos[] = {
        {"menu Coletar", [this] { return menu("acEquipColetar", "Coletar"); }, false, true, true},
        {"menu Usuários", [this] { return menu("acConfUsuario", "Usuários"); }, false, false, true},
        {"incluir operação", [this] { return operacao(OperacaoRegistro::Incluir); }, false, true, true},
        {"alterar operação", [this] { return operacao(OperacaoRegistro::Alterar); }, false, true, true},
        {"excluir operação", [this] { return operacao(OperacaoRegistro::Excluir); }, false, false, true},
        {"incluir país na árvore de lugares", [this] { return novoPais(); }, false, true, true},
        {"incluir usuário", [this] { return novoUsuario(); }, false, false, true},
        {"senha do administrador", [this] { return senhaDoAdministrador(); }, false, false, true},
        {"a própria senha", [this] { return propriaSenha(); }, true, true, true},
    };
    for (const auto& caso : casos) {
        const std::pair<const Perfil*, bool> esperados[] = {{&Consulta, caso.consulta}, {&Operador, caso.operador}, {&Gestor, caso.gestor}};
        for (const auto& [perfil, permitido] : esperados) {
            SCOPED_TRACE(std::string(caso.acao) + " como " + perfil->login);
            entrarComo(*perfil);
            const Resultado r = caso.tentar();
            EXPECT_EQ(r.janela, permitido) << "what the window offers";
            EXPECT_EQ(r.nucleo, permitido) << "what the core lets through";
        }
    }
    // The expected refusals and passes say nothing about the stored data, so the table itself is
    // asked: the comparison gives 1 when the new password was really written.
    EXPECT_EQ(linhasDaConsulta(contexto.conexao, QStringLiteral("select senha = sha1('tomada') from tbusuario where login = 'ADMINISTRADOR'")),
              QStringList{QStringLiteral("1")})
        << "changed by the manager alone";
}

} // namespace
