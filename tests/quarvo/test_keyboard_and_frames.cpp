// What every dialog owes a keyboard user and the window manager: buttons
// reached with Tab, mnemonics that press them, Enter that confirms from the
// last field, Portuguese standard buttons, dialog frames and fixed sizes.
#include "tests/quarvo/gui_script.h"
#include "tests/quarvo/window_context.h"

#include "core/base/errors.h"
#include "core/review/grid_layout.h"
#include "quarvo/app/search_dialog.h"
#include "quarvo/collection/collection_window.h"
#include "quarvo/data/about_dialog.h"
#include "quarvo/data/config_dialog.h"
#include "quarvo/data/login_dialog.h"
#include "quarvo/data/unit_dialog.h"
#include "quarvo/mail/mail_config_dialog.h"
#include "quarvo/mail/report_email_dialog.h"
#include "quarvo/masterdata/places_window.h"
#include "quarvo/report/collection_report_windows.h"
#include "quarvo/review/column_chooser.h"
#include "quarvo/review/consistency_window.h"
#include "quarvo/review/editing_window.h"
#include "quarvo/review/filter_dialog.h"
#include "quarvo/review/review_window.h"
#include "quarvo/sapexport/export_window.h"
#include "quarvo/terminal/format_window.h"
#include "quarvo/terminal/ibutton_dialog.h"
#include "quarvo/terminal/map_item_dialog.h"
#include "quarvo/terminal/options_window.h"
#include "quarvo/users/password_dialog.h"
#include "quarvo/users/users_window.h"
#include "widgets/button_bar.h"
#include "widgets/input_block.h"
#include "widgets/messages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace quarvo;

namespace {

// Runs the program's dialogs and message boxes under simulated keys and clicks, then checks focus,
// results, texts, frames and sizes. The table from janelas() feeds the loop tests, which build a
// fresh dialog per entry from the fixture's context; other tests construct one dialog directly to
// reach its fields. Tests that send keys call ativar() first, because keys go to the focus widget
// and a window has to be active to own it. A Roteiro holds the answers to message boxes and is
// filled before the step that opens them. The last two tests need no login and stand outside the
// fixture.
class TecladoEMolduras : public ComContextoAposLogin {
protected:
    // nome is more than a trace label: some tests pick entries by comparing it as text, so a
    // renamed entry has to be renamed there too. criar takes the context as an argument, which
    // lets the table be static and its lambdas capture nothing.
    struct Janela {
        const char* nome;
        std::function<std::unique_ptr<QDialog>(Contexto&)> criar;
        // True demands equal minimum and maximum sizes once shown; false demands that they differ,
        // so a wrong value fails either way.
        bool tamanhoFixo;
    };

    // Builds a new table on each call, but no dialog exists until an entry's criar runs. Each
    // lambda returns its own dialog type and std::function converts that to
    // std::unique_ptr<QDialog>; deleting through the base works because QObject's destructor is
    // virtual.
    static std::vector<Janela> janelas()
    {
        return {
            {"TfConfigSistema",
             [](Contexto& c) {
                 // The account is filled in because this dialog refuses to confirm without one.
                 // Left empty, Alt+O would bring up a message instead of ending with Accepted.
                 auto d = std::make_unique<TfConfigSistema>(c.sessao);
                 d->EdUsuario->setText(QStringLiteral("escritorio"));
                 return d;
             },
             true},
            {"TfSobre", [](Contexto& c) { return std::make_unique<TfSobre>(c.sessao); }, true},
            {"TfColeta", [](Contexto& c) { return std::make_unique<TfColeta>(c); }, true},
            {"TfmLogin", [](Contexto&) { return std::make_unique<TfmLogin>(); }, true},
            {"TfLoginEmpresa", [](Contexto& c) { return std::make_unique<TfLoginEmpresa>(c); }, false},
            {"TfConsistencia", [](Contexto& c) { return std::make_unique<TfConsistencia>(c); }, false},
            {"TfExportaSAP", [](Contexto& c) { return std::make_unique<TfExportaSAP>(c); }, false},
            {"TfConfigMail", [](Contexto& c) { return std::make_unique<TfConfigMail>(c.sessao); }, true},
            {"TfEnviaEmailRelatorio",
             [](Contexto& c) { return std::make_unique<TfEnviaEmailRelatorio>(c.sessao, QStringLiteral("A"), QStringList{}); }, false},
            {"TfAlteraSenhaUsuario", [](Contexto&) { return std::make_unique<TfAlteraSenhaUsuario>(); }, true},
            {"TfUsuario", [](Contexto& c) { return std::make_unique<TfUsuario>(c, nullptr); }, false},
            {"TfDadosColeta", [](Contexto& c) { return std::make_unique<TfDadosColeta>(c); }, false},
            {"TfModificaColeta", [](Contexto& c) { return std::make_unique<TfModificaColeta>(c); }, true},
            {"TfTrocakmHora", [](Contexto& c) { return std::make_unique<TfTrocakmHora>(c, QStringLiteral("TRATOR"), QStringLiteral("10")); }, true},
            {"TfFiltra", [](Contexto& c) { return std::make_unique<TfFiltra>(c, DimensaoFiltro::Veiculo); }, false},
            {"TfEscolheColunas", [](Contexto&) { return std::make_unique<TfEscolheColunas>(colunasPadraoGradeAlternativa()); }, false},
            {"TfRelColetasdodia", [](Contexto& c) { return std::make_unique<TfRelColetasdodia>(c); }, true},
            {"TfRelColetasRealizadas", [](Contexto& c) { return std::make_unique<TfRelColetasRealizadas>(c); }, false},
            {"TfRelColetasPeriodo", [](Contexto& c) { return std::make_unique<TfRelColetasPeriodo>(c); }, true},
            {"TfRelOcorrencia", [](Contexto& c) { return std::make_unique<TfRelOcorrencia>(c); }, true},
            {"TfCidade", [](Contexto& c) { return std::make_unique<TfCidade>(c); }, false},
            {"TfAddAponta", [](Contexto& c) { return std::make_unique<TfAddAponta>(c.sessao); }, true},
            {"TfFormatar", [](Contexto& c) { return std::make_unique<TfFormatar>(c, 250); }, true},
            {"TfConfig", [](Contexto& c) { return std::make_unique<TfConfig>(c); }, true},
            {"TfLerIbutton", [](Contexto&) { return std::make_unique<TfLerIbutton>(QStringLiteral("127.0.0.1:1")); }, true},
            {"TfPesquisa",
             [](Contexto& c) {
                 // The smallest request the tests need: one caption for one column of one table.
                 PedidoPesquisa pedido;
                 pedido.titulos = {QStringLiteral("Código")};
                 pedido.campos = {QStringLiteral("idoperacao")};
                 pedido.tabela = QStringLiteral("tboperacao");
                 return std::make_unique<TfPesquisa>(c, pedido);
             },
             false},
        };
    }

    // Keys sent through QApplication::focusWidget() need an active window. ASSERT_TRUE works only
    // in a function returning void, and a failure returns from this helper alone; the test that
    // called it carries on.
    static void ativar(QDialog& d)
    {
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    }

    // Every button a user may press: the bar's and the loose push buttons.
    static QList<QWidget*> botoes(QDialog& d)
    {
        // The dialog must already be shown, since isVisible() on a push button is false while its
        // window is hidden. Bar buttons come before push buttons, so index 0 is the first bar
        // button when a bar has one. Disabled buttons are included and left to the caller to skip.
        QList<QWidget*> todos;
        for (BarraDeBotoes* barra : d.findChildren<BarraDeBotoes*>())
            for (QAction* a : barra->actions())
                if (!a->isSeparator() && a->isVisible())
                    todos.append(barra->widgetForAction(a));
        // The search is recursive, so push buttons nested in panels or group boxes are found as
        // well.
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->isVisible())
                todos.append(b);
        return todos;
    }
};

TEST_F(TecladoEMolduras, TabAlcancaCadaBotao)
{
    for (const Janela& j : janelas()) {
        SCOPED_TRACE(j.nome);
        std::unique_ptr<QDialog> d = j.criar(contexto);
        ativar(*d);
        QSet<QWidget*> alcancados;
        // Focus is recorded before each Tab, so the widget that starts with it counts too. Forty
        // steps reach at most 40 different widgets; a dialog with a longer tab chain needs a
        // higher limit. Going round a short chain more than once does no harm, as the set ignores
        // repeats.
        for (int i = 0; i < 40; ++i) {
            QWidget* foco = QApplication::focusWidget();
            ASSERT_NE(foco, nullptr);
            alcancados.insert(foco);
            QTest::keyClick(foco, Qt::Key_Tab);
        }
        for (QWidget* botao : botoes(*d)) {
            // Qt leaves disabled widgets out of the tab chain, so only enabled buttons can be
            // demanded.
            if (botao->isEnabled()) {
                // Bar buttons and push buttons share QAbstractButton, so one cast gives the
                // caption for the failure text.
                EXPECT_TRUE(alcancados.contains(botao)) << qobject_cast<QAbstractButton*>(botao)->text().toStdString();
            }
        }
        // Only these two dialogs leave a picture, named after the entry in lower case, such as
        // janela-tfsobre.png.
        if (QString::fromLatin1(j.nome) == QLatin1String("TfSobre") || QString::fromLatin1(j.nome) == QLatin1String("TfColeta"))
            d->grab().save(QDir(pastaDeCapturas()).filePath(QStringLiteral("janela-%1.png").arg(QString::fromLatin1(j.nome).toLower())));
    }
}

TEST_F(TecladoEMolduras, CadaAtalhoComAltLevaAUmSoLugar)
{
    for (const Janela& j : janelas()) {
        SCOPED_TRACE(j.nome);
        std::unique_ptr<QDialog> d = j.criar(contexto);
        // A plain show() is enough here, without ativar(): the check is handed the dialog itself
        // and this loop sends nothing to the focus widget.
        d->show();
        conferirAtalhosUnicos(d.get());
    }
}

TEST_F(TecladoEMolduras, BotoesDaBarraMostramOAtalhoEUmIcone)
{
    for (const Janela& j : janelas()) {
        SCOPED_TRACE(j.nome);
        std::unique_ptr<QDialog> d = j.criar(contexto);
        // The dialog is not shown, and the bar's buttons can be read all the same. Unlike
        // botoes(), this loop also covers actions that are hidden at the start.
        for (BarraDeBotoes* barra : d->findChildren<BarraDeBotoes*>())
            for (QAction* a : barra->actions()) {
                if (a->isSeparator())
                    continue;
                // An action that brings its own widget would fail this cast, and the ASSERT would
                // end the whole test rather than skip to the next dialog.
                auto* botao = qobject_cast<QToolButton*>(barra->widgetForAction(a));
                ASSERT_NE(botao, nullptr);
                // A QToolButton normally takes its caption from the action's iconText(), where Qt
                // has dropped the mnemonic mark. A '&' found here therefore means that the bar
                // sets the caption itself.
                EXPECT_TRUE(botao->text().contains(QLatin1Char('&'))) << botao->text().toStdString();
                EXPECT_FALSE(botao->icon().isNull()) << botao->text().toStdString();
                // QToolBar makes its buttons auto-raised by default, which draws them flat until
                // the mouse is over them.
                EXPECT_FALSE(botao->autoRaise()) << "a button, not a label";
            }
    }
}

// The mnemonics of the harmless buttons, pressed for real.
TEST_F(TecladoEMolduras, AtalhosDasLegendasAcionamOsBotoes)
{
    // Each row is pressed with Alt. The same letter can end differently: F accepts TfSobre but
    // rejects TfColeta, so the expected result belongs to the dialog and not to the key.
    const struct {
        const char* janela;
        Qt::Key tecla;
        int resultado;
    } casos[] = {
        {"TfConfigSistema", Qt::Key_O, QDialog::Accepted},
        {"TfConfigSistema", Qt::Key_C, QDialog::Rejected},
        {"TfSobre", Qt::Key_F, QDialog::Accepted},
        {"TfColeta", Qt::Key_F, QDialog::Rejected},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.janela);
        // Looks the factory up by name; the other entries are passed over without building their
        // dialogs.
        for (const Janela& j : janelas()) {
            if (QString::fromLatin1(j.nome) != QLatin1String(caso.janela))
                continue;
            std::unique_ptr<QDialog> d = j.criar(contexto);
            // A new QDialog already has result 0, which equals Rejected. Starting from -1 proves
            // that the key really ended the dialog with the expected code.
            d->setResult(-1);
            ativar(*d);
            QTest::keyClick(QApplication::focusWidget(), caso.tecla, Qt::AltModifier);
            // A mnemonic presses a button through animateClick(), which releases it a moment later
            // from a timer. The dialog is therefore still open when keyClick returns, and the test
            // has to wait.
            QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 2000);
            EXPECT_EQ(d->result(), caso.resultado);
        }
    }
}

TEST_F(TecladoEMolduras, EnterNoUltimoCampoDaConfiguracaoConfirma)
{
    // Confirming with Enter must work with the check box in either state, so the whole sequence
    // runs once for each.
    for (bool mascarado : {false, true}) {
        SCOPED_TRACE(mascarado);
        TfConfigSistema d(contexto.sessao);
        d.CheckBox1->setChecked(mascarado);
        EXPECT_TRUE(d.EdUsuario->isEnabled()) << "the server account is always asked for";
        d.EdUsuario->setText(QStringLiteral("escritorio"));
        ativar(d);
        d.EdSenha->setFocus();
        QTest::keyClick(d.EdSenha, Qt::Key_Return);
        // Checked without waiting: Enter has to confirm while the key is being handled, not
        // through a delayed click.
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // A second dialog with no account typed in, because here Enter must not reach the confirmation
    // at all. From edbase it only hands the focus to cbbanco.
    TfConfigSistema d(contexto.sessao);
    ativar(d);
    d.edbase->setFocus();
    QTest::keyClick(d.edbase, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible()) << "Enter in a middle field only moves on";
    EXPECT_TRUE(d.cbbanco->hasFocus());
}

// What the dialog can see wrong is refused in place, keeping what was typed.
TEST_F(TecladoEMolduras, ConfiguracaoRecusaContaVaziaEPortaInvalidaSemFechar)
{
    // Each row has one thing wrong. The empty account comes with the valid port 3306, and the bad
    // ports come with a filled account, so the message can only be about the intended field.
    const struct {
        const char* caso;
        QString porta, conta, mensagem;
        // A pointer to member names the field that must get the cursor before any dialog exists;
        // each round applies it to its own dialog.
        QLineEdit* TfConfigSistema::*campo;
    } casos[] = {
        {"conta vazia", QStringLiteral("3306"), QString(), QStringLiteral("Informe a conta (usuário) e a senha do servidor de banco de dados."),
         &TfConfigSistema::EdUsuario},
        {"porta com letra", QStringLiteral("33o6"), QStringLiteral("escritorio"), QStringLiteral("A porta deve ser um número inteiro de 1 a 65535."),
         &TfConfigSistema::Ed_Porta},
        {"porta zero", QStringLiteral("0"), QStringLiteral("escritorio"), QStringLiteral("A porta deve ser um número inteiro de 1 a 65535."),
         &TfConfigSistema::Ed_Porta},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        TfConfigSistema d(contexto.sessao);
        d.cbbanco->setCurrentIndex(0);
        d.Ed_Porta->setText(caso.porta);
        d.EdUsuario->setText(caso.conta);
        ativar(d);
        Roteiro roteiro;
        // The expected message is registered before the key is sent, since the box comes up while
        // that key is still being handled.
        roteiro.mensagem(caso.mensagem);
        d.EdSenha->setFocus();
        QTest::keyClick(d.EdSenha, Qt::Key_Return);
        roteiro.esperarFim();
        EXPECT_TRUE(d.isVisible());
        // The window's own focusWidget() remembers its focused child even if the window is not
        // active again yet after the box has closed.
        EXPECT_EQ(d.focusWidget(), d.*caso.campo) << "the field to correct has the cursor";
        // Both texts are read back as typed: "33o6" must still be there to correct, neither
        // cleared nor replaced by a default.
        EXPECT_EQ(d.Ed_Porta->text(), caso.porta);
        EXPECT_EQ(d.EdUsuario->text(), caso.conta);
    }
}

TEST_F(TecladoEMolduras, EnterNaBuscaDaSelecaoDeUnidadeConfirma)
{
    TfLoginEmpresa d(contexto);
    ativar(d);
    // The search box is left as it opens, so Enter has to accept the unit that is already current,
    // here the "Unidade inicial" checked below.
    d.edFiltro->setFocus();
    QTest::keyClick(d.edFiltro, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.escolhido().nomeUnidade, QStringLiteral("Unidade inicial"));
}

TEST_F(TecladoEMolduras, BotaoDaBarraComFocoEPressionadoComEnter)
{
    TfSobre d(contexto.sessao);
    ativar(d);
    // botoes() needs the shown dialog, hence ativar() first. value(0) gives a null pointer for an
    // empty list, which the ASSERT reports, where at(0) would stop the program.
    QWidget* fechar = botoes(d).value(0);
    ASSERT_NE(fechar, nullptr);
    // Space is the usual key for a focused tool button; this test is about Return doing the same.
    fechar->setFocus(Qt::TabFocusReason);
    QTest::keyClick(fechar, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
}

TEST_F(TecladoEMolduras, PerguntaTemSimENao)
{
    Roteiro roteiro;
    QString sim, nao;
    // The handler runs while perguntar() is still waiting on its box. The captions are copied out
    // here because the box is gone once perguntar() returns.
    roteiro.quando<QMessageBox>([&](QMessageBox* caixa) {
        sim = caixa->button(QMessageBox::Yes)->text();
        nao = caixa->button(QMessageBox::No)->text();
        EXPECT_EQ(caixa->windowTitle(), QStringLiteral("Aviso"));
        caixa->grab().save(QDir(pastaDeCapturas()).filePath(QStringLiteral("caixa-pergunta.png")));
        // Clicking No both closes the box and makes perguntar() return false.
        caixa->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(perguntar(nullptr, QStringLiteral("Deseja realmente sair do sistema?")));
    // remove() changes the string in place and returns it, so a caption such as "&Sim" compares
    // equal to "Sim" with or without a mnemonic mark.
    EXPECT_EQ(sim.remove(QLatin1Char('&')), QStringLiteral("Sim"));
    EXPECT_EQ(nao.remove(QLatin1Char('&')), QStringLiteral("Não"));
}

// A failure says in Portuguese what failed; the server's own text waits
// behind "Mostrar detalhes".
TEST(MensagensDeErro, RecusaDoServidorEmPortuguesComOTextoDoServidorNosDetalhes)
{
    const QString falhou = QStringLiteral("Não foi possível gravar o registro.");
    // The third argument of ErroBanco decides the text. With 1062 or 2013 a Portuguese sentence
    // follows falhou after a blank line; with 1399 falhou stands alone; in all three the server's
    // words go to the details. Without a number the error's own message is appended and the
    // details stay empty. A plain Erro shows only its own message, without falhou.
    const struct {
        const char* caso;
        // The lambdas capture falhou by reference, which holds because they run in this same
        // function.
        std::function<void()> mostrar;
        QString texto, detalhes;
    } casos[] = {
        {"duplicate key",
         [&] {
             mostrarErro(nullptr, falhou,
                         ErroBanco(QStringLiteral("Duplicate entry '7' for key 'PRIMARY'"), QStringLiteral("insert"), QStringLiteral("1062")));
         },
         falhou + QStringLiteral("\n\nJá existe um registro com esta chave."), QStringLiteral("Duplicate entry '7' for key 'PRIMARY'")},
        {"connection lost",
         [&] {
             mostrarErro(nullptr, falhou,
                         ErroBanco(QStringLiteral("Lost connection to server during query"), QStringLiteral("select"), QStringLiteral("2013")));
         },
         falhou + QStringLiteral("\n\nA conexão com o servidor de banco de dados foi perdida."),
         QStringLiteral("Lost connection to server during query")},
        {"other server refusal",
         [&] { mostrarErro(nullptr, falhou, ErroBanco(QStringLiteral("Something odd"), QStringLiteral("select"), QStringLiteral("1399"))); }, falhou,
         QStringLiteral("Something odd")},
        {"our own refusal",
         [&] { mostrarErro(nullptr, falhou, ErroBanco(QStringLiteral("O parâmetro :x não recebeu valor."), QStringLiteral("select"))); },
         falhou + QStringLiteral("\n\nO parâmetro :x não recebeu valor."), QString()},
        {"not the server's", [&] { mostrarErro(nullptr, falhou, Erro(QStringLiteral("Arquivo não encontrado: x"))); },
         QStringLiteral("Arquivo não encontrado: x"), QString()},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        Roteiro roteiro;
        QString texto, detalhes;
        // Texts are copied before accept(), as the box does not outlive the call that shows it.
        roteiro.quando<QMessageBox>([&](QMessageBox* caixa) {
            texto = caixa->text();
            detalhes = caixa->detailedText();
            caixa->accept();
        });
        // Runs only after the handler is registered; nothing else would answer the box.
        caso.mostrar();
        roteiro.esperarFim();
        EXPECT_EQ(texto, caso.texto);
        EXPECT_EQ(detalhes, caso.detalhes);
    }
}

TEST_F(TecladoEMolduras, DialogosComMolduraDeDialogoETamanhoFixoQuandoDevem)
{
    for (const Janela& j : janelas()) {
        SCOPED_TRACE(j.nome);
        std::unique_ptr<QDialog> d = j.criar(contexto);
        // Shown first, because the layout's size limits and the window's place on the screen are
        // settled by then.
        d->show();
        const Qt::WindowFlags bandeiras = d->windowFlags();
        // The mask keeps only the window type bits, so this demands exactly Qt::Dialog, while the
        // hints for the title bar buttons are checked one by one below.
        EXPECT_EQ(bandeiras & Qt::WindowType_Mask, Qt::Dialog);
        EXPECT_FALSE(bandeiras & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(bandeiras & Qt::WindowMaximizeButtonHint);
        // A fixed size shows as equal limits. The second check adds that the dialog really opened
        // at that size.
        if (j.tamanhoFixo) {
            EXPECT_EQ(d->minimumSize(), d->maximumSize()) << "fixed size";
            EXPECT_EQ(d->size(), d->minimumSize());
        } else {
            EXPECT_NE(d->minimumSize(), d->maximumSize()) << "resizable";
        }
        // frameGeometry() includes the title bar and borders, so the frame as well as the contents
        // must fit the area free for windows.
        const QRect tela = d->screen()->availableGeometry();
        EXPECT_TRUE(tela.contains(d->frameGeometry())) << "fits a 1366 x 768 screen";
    }
}

} // namespace

namespace {

// During a long run the open windows drop clicks, keys and closing; a box
// the run opens takes them; afterwards everything works again.
TEST(EntradaDuranteUmaExecucao, JanelasAbertasNaoRecebemNadaEAsQueAExecucaoAbreSim)
{
    QDialog janela;
    auto* botao = new QPushButton(QStringLiteral("&Consistir"), &janela);
    // Disabled before the lock begins, to show that lifting the lock restores each earlier state
    // instead of enabling everything.
    auto* apagado = new QPushButton(QStringLiteral("&Outro"), &janela);
    apagado->setEnabled(false);
    auto* acao = new QAction(QStringLiteral("&Exportar"), &janela);
    int cliques = 0;
    QObject::connect(botao, &QPushButton::clicked, [&] { ++cliques; });
    janela.show();
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    {
        // The lock lasts as long as this object, which is why it has a block of its own: the
        // closing brace lifts it.
        const quarvo::EntradaBloqueada bloqueio;
        EXPECT_FALSE(botao->isEnabled()) << "the buttons show the run";
        EXPECT_FALSE(acao->isEnabled());
        QTest::mouseClick(botao, Qt::LeftButton);
        // Alt+C is the mnemonic of "&Consistir", and Escape on the next line would normally reject
        // a QDialog. Neither may get through.
        QTest::keyClick(&janela, Qt::Key_C, Qt::AltModifier);
        QTest::keyClick(&janela, Qt::Key_Escape);
        // close() returns false when the close event is ignored, which is how a dropped close
        // shows.
        EXPECT_FALSE(janela.close()) << "closing is dropped too";
        EXPECT_EQ(cliques, 0);
        EXPECT_TRUE(janela.isVisible());

        // Created after the lock began, so it is not among the windows being held. Being declared
        // later in the block, it is also destroyed before the lock is lifted.
        QDialog caixa;
        auto* ok = new QPushButton(QStringLiteral("OK"), &caixa);
        int respostas = 0;
        QObject::connect(ok, &QPushButton::clicked, [&] { ++respostas; });
        caixa.show();
        // Waiting for exposure is enough, as the click is sent straight to the button and needs no
        // focus.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&caixa));
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(respostas, 1) << "a window the run opens answers";
    }
    EXPECT_TRUE(botao->isEnabled());
    EXPECT_TRUE(acao->isEnabled());
    EXPECT_FALSE(apagado->isEnabled()) << "what was disabled before stays so";
    QTest::mouseClick(botao, Qt::LeftButton);
    // Exactly one click: the one made during the lock was dropped, not kept and delivered
    // afterwards.
    EXPECT_EQ(cliques, 1);
}

} // namespace
