// The main window shows a user with a menu list exactly what it grants.
#include "tests/core/query_rows.h"
#include "tests/quarvo/gui_script.h"
#include "tests/quarvo/window_context.h"

#include "core/users/menu_permissions.h"
#include "core/users/user_management.h"
#include "quarvo/data/main_window.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

using namespace quarvo;

namespace {

// Opens the main window as a user with a chosen list of menu rows and compares the captions left
// visible in the menus and the tool bar. SetUp() saves the user, permitir() adds rows to the list,
// and abrirComo() sets the login and builds the window; the tests keep that order so that the rows
// exist when the window is built. The static helpers read QAction properties, so most checks need
// no window on the screen.
class PermissoesDoMenu : public ComContextoAposLogin {
protected:
    void SetUp() override
    {
        ComContextoAposLogin::SetUp();
        contexto.sessao.ConexaoMascarada = true; // no accounts needed here
        Usuario u;
        u.login = QStringLiteral("RESTRITO");
        u.idempresa = 1;
        u.nome = QStringLiteral("Restrito");
        // With the three export rights on, an export entry that is hidden points to the menu list
        // as the reason.
        u.exportaProducao = u.exportaAbastecimento = u.exportaHoraMecanica = true;
        // The user is saved before the unit is released to that login, and permitir() later adds
        // rows for the same login.
        GravarUsuario(contexto.conexao, contexto.sessao, u, true, QStringLiteral("x"));
        LiberarUnidade(contexto.conexao, contexto.sessao, u.login, 1, 1);
    }

    void permitir(const char* acao)
    {
        AlternarMenu(contexto.conexao, contexto.sessao, QStringLiteral("RESTRITO"), 1, QString::fromLatin1(acao), QString::fromLatin1(acao));
    }

    // The captions of the visible entries of a menu (top level when null).
    static QStringList visiveis(const QList<QAction*>& acoes)
    {
        // A submenu is an action too, so its caption is listed among the others. Captions keep
        // their '&', and the expected lists must include it.
        QStringList t;
        for (QAction* a : acoes)
            if (a->isVisible() && !a->isSeparator())
                t << a->text();
        return t;
    }

    static QMenu* submenu(const QList<QAction*>& acoes, const char* texto)
    {
        // Compares the whole caption, '&' included, and reads it as UTF-8 because captions such as
        // "&Relatórios" are not plain ASCII. Returns null if no entry with a menu matches.
        for (QAction* a : acoes)
            if (a->menu() && a->text() == QString::fromUtf8(texto))
                return a->menu();
        return nullptr;
    }

    static QStringList botoesVisiveis(TfmMain& janela)
    {
        QStringList t;
        // The tool bar is found by its object name, so "Ferramentas" must stay the same in the
        // window.
        for (QAction* a : janela.findChild<QToolBar*>(QStringLiteral("Ferramentas"))->actions())
            if (a->isVisible())
                t << a->text();
        return t;
    }

    std::unique_ptr<TfmMain> abrirComo(const char* login)
    {
        // The login must be in the session before the window is built from that context.
        contexto.sessao.Login = QString::fromLatin1(login);
        return std::make_unique<TfmMain>(contexto);
    }
};

TEST_F(PermissoesDoMenu, SoVeiculosMostraCadastrosComVeiculos)
{
    permitir("acCadVeiculos");
    auto janela = abrirComo("RESTRITO");
    EXPECT_EQ(visiveis(janela->menuBar()->actions()), QStringList{QStringLiteral("&Cadastros")});
    QMenu* cadastros = submenu(janela->menuBar()->actions(), "&Cadastros");
    ASSERT_NE(cadastros, nullptr);
    EXPECT_EQ(visiveis(cadastros->actions()), QStringList{QStringLiteral("&Veículos")}) << "Mapa&s is hidden";
    // Hidden is not enough: a disabled action cannot be triggered by a shortcut either.
    EXPECT_FALSE(janela->acao(QStringLiteral("acEquipColetar"))->isEnabled());
    EXPECT_TRUE(botoesVisiveis(*janela).isEmpty()) << "the tool bar's buttons follow the actions they run";
    janela->resize(1024, 700);
    janela->show();
    esperar(50);
    janela->grab().save(QDir(pastaDeCapturas()).filePath(QStringLiteral("janela-principal-restrita.png")));
}

TEST_F(PermissoesDoMenu, SoColetasDoDiaMostraRelatoriosColetas)
{
    permitir("acRelColetasdodia");
    permitir("acEquipColetar");
    auto janela = abrirComo("RESTRITO");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(visiveis(janela->menuBar()->actions()), (QStringList{QStringLiteral("&Equipamentos"), QStringLiteral("&Relatórios")}));
    QMenu* relatorios = submenu(janela->menuBar()->actions(), "&Relatórios");
    // One granted leaf brings up the menus above it, from "&Relatórios" to "C&oletas", but none of
    // its siblings.
    EXPECT_EQ(visiveis(relatorios->actions()), QStringList{QStringLiteral("C&oletas")});
    EXPECT_EQ(visiveis(submenu(relatorios->actions(), "C&oletas")->actions()), QStringList{QStringLiteral("&Coletas do dia")});
    EXPECT_EQ(botoesVisiveis(*janela), QStringList{QStringLiteral("Coletar")});
    EXPECT_TRUE(janela->acao(QStringLiteral("acEquipColetar"))->isEnabled());
    EXPECT_FALSE(janela->acao(QStringLiteral("acEquipExportaSap"))->isVisible());
}

TEST_F(PermissoesDoMenu, SemNenhumaLinhaNaoHaMenuNemBotao)
{
    auto janela = abrirComo("RESTRITO");
    EXPECT_TRUE(visiveis(janela->menuBar()->actions()).isEmpty());
    EXPECT_TRUE(botoesVisiveis(*janela).isEmpty());
}

TEST_F(PermissoesDoMenu, TodosOsMenusMostraTudoDeNovo)
{
    auto janela = abrirComo("RESTRITO");
    // A default list grants everything. The window was opened with no rows, so applying this one
    // must bring back what had been hidden: six menus and two buttons.
    PermissoesMenu todas;
    janela->AplicarPermissoesMenu(todas);
    EXPECT_EQ(visiveis(janela->menuBar()->actions()).size(), 6);
    EXPECT_EQ(botoesVisiveis(*janela).size(), 2);
    EXPECT_TRUE(janela->acao(QStringLiteral("acEquipColetar"))->isEnabled());
    EXPECT_TRUE(janela->acao(QStringLiteral("acCadCidade"))->isEnabled());
}

} // namespace
