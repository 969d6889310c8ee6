// The terminal configuration windows on the private MariaDB: maps and their
// prompts, map groups, collectors, the options, formatting and the key reader.
#include "tests/quarvo/gui_script.h"
#include "tests/quarvo/owserver.h"
#include "tests/quarvo/window_context.h"

#include "core/config/system_ini.h"
#include "core/data/data_module.h"
#include "core/startup/data_module_areas.h"
#include "core/terminal/ibutton.h"
#include "quarvo/app/context.h"
#include "quarvo/app/search_dialog.h"
#include "quarvo/data/main_window.h"
#include "quarvo/terminal/collector_window.h"
#include "quarvo/terminal/detail_grid.h"
#include "quarvo/terminal/format_window.h"
#include "quarvo/terminal/ibutton_dialog.h"
#include "quarvo/terminal/map_group_window.h"
#include "quarvo/terminal/map_item_dialog.h"
#include "quarvo/terminal/map_window.h"
#include "quarvo/terminal/options_window.h"

#include <vantilink/ports.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace quarvo;

namespace {

// Drives the terminal configuration windows through their own widgets and actions, then compares
// the grids, the database rows and the INI values with what each step should leave behind. SetUp
// puts map 2, group 1 and one person on top of the logged-in context, and the tests count on those
// numbers. A modal box would hold up the code that opens it, so its answer is queued in a Roteiro
// first, the action is triggered next, and esperarFim then waits for the script to finish. Rows a
// test inserts itself are committed before the window has to use them.
class JanelasDoColetor : public ComContextoAposLogin {
protected:
    void SetUp() override
    {
        ComContextoAposLogin::SetUp();
        contexto.sessao.NomeEmpresa = QStringLiteral("Empresa inicial");
        // The map takes number 2, which leaves 1 free for the test that types it. The group is
        // inserted without a number; the tests expect it to become 1, so another group inserted
        // ahead of it would break them.
        executarTodos(contexto.conexao,
                      {
                          "insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (2, 'FIM DE TURNO', 'FT', 1)",
                          "insert into tbgrupomapa (descricao, idunidade) values ('FROTA LEVE', 1)",
                          "insert into tbapontador (idapontador, nome, tipo, idunidade) values ('AB123', 'JOAO DA SILVA', 'APONTADOR', 1)",
                      });
        // Committed so that a later rollback on this connection cannot take the seed rows away.
        contexto.conexao.commit();
        // Opened last, so that the module starts with the company name set and the seed rows
        // already in the tables.
        contexto.dados = abrirModuloDeDados(contexto.conexao, contexto.sessao);
    }

    QStringList linhas(const QString& sql) { return linhasDaConsulta(contexto.conexao, sql); }

    // Fills the prompt dialog when it opens and confirms it.
    static void preencherApontamento(Roteiro& r, int origem, const char* mensagem, int dados, bool capturar = false)
    {
        // The lambda runs later, when the dialog opens, so it captures by value. For mensagem that
        // copies just the pointer: callers have to pass text that outlives this call, as string
        // literals do.
        r.quando<TfAddAponta>([=](TfAddAponta* d) {
            d->cbOrigemColetor->setCurrentIndex(origem);
            // Typed key by key so that the field filters each character as it does for a user:
            // "veic-1" is expected to end up as "VEIC-".
            QTest::keyClicks(d->edMensagem, QString::fromLatin1(mensagem));
            d->cbOrigemSistema->setCurrentIndex(dados);
            if (capturar)
                capturarTela(QStringLiteral("adicionar-apontamento.png"), {d->parentWidget(), d});
            d->actOk()->trigger();
        });
    }

    // Reads the display text of the cell, the same text the grid paints; row and column count from
    // 0.
    static QString celula(QTableView* grade, int linha, int coluna) { return grade->model()->index(linha, coluna).data().toString(); }

    // Picks the search's first row whose text matches.
    static void escolherNaPesquisa(Roteiro& r, const QString& texto)
    {
        // The search field is found by its object name, so renaming EdtIncremental in the dialog
        // leaves busca null here.
        r.quando<TfPesquisa>([texto](TfPesquisa* d) {
            auto* busca = d->findChild<QLineEdit*>(QStringLiteral("EdtIncremental"));
            busca->setText(texto);
            // The pause gives the search time to react to the new text. Without it, Return could
            // pick from the list as it stood before filtering.
            esperar(400);
            QTest::keyClick(busca, Qt::Key_Return);
        });
    }
};

} // namespace

TEST_F(JanelasDoColetor, MapaComApontamentos)
{
    TfMapa janela(contexto);
    janela.show();
    EXPECT_FALSE(janela.btAdicionar->isEnabled()) << "no map";
    janela.ActIncluir->trigger();
    janela.edMapa->setText(QStringLiteral("1"));
    janela.edDescricao->setText(QStringLiteral("INICIO DE TURNO"));
    janela.cbTipo->setCurrentIndex(0);
    EXPECT_FALSE(janela.btAdicionar->isEnabled()) << "a typed number may still be cancelled";
    janela.ActGravar->trigger();
    // Index 0 of the type list is stored as IT. The unit was not typed anywhere; the window fills
    // in 1 by itself.
    EXPECT_EQ(linhas(QStringLiteral("select idmapa, tipomapa, idunidade from tbmapa where idmapa = 1")), QStringList{"1|IT|1"});
    ASSERT_TRUE(janela.btAdicionar->isEnabled());

    Roteiro r;
    // The two calls cover both sources: index 0 shows as Ibutton and is stored as F, index 1 shows
    // as Teclado and is stored as C. The data index is stored as it is, so 10 stays 10 and is
    // shown as Veículos.
    preencherApontamento(r, 0, "veic-1", 10);
    janela.btAdicionar->click();
    r.esperarFim();
    preencherApontamento(r, 1, "km 2x!", 2, true);
    janela.btAdicionar->click();
    r.esperarFim();
    ASSERT_EQ(janela.grdApontamentos->linhas(), 2);
    EXPECT_EQ(celula(janela.grdApontamentos, 0, 1), QStringLiteral("Ibutton"));
    EXPECT_EQ(celula(janela.grdApontamentos, 0, 2), QStringLiteral("VEIC-"));
    EXPECT_EQ(celula(janela.grdApontamentos, 0, 3), QStringLiteral("Veículos"));
    EXPECT_EQ(celula(janela.grdApontamentos, 1, 1), QStringLiteral("Teclado"));
    // From "km 2x!" the 2 and the ! are dropped and the rest becomes upper case, while the space
    // stays, which gives "KM X".
    EXPECT_EQ(celula(janela.grdApontamentos, 1, 2), QStringLiteral("KM X")) << "only A-Z, space, - and / are typed";
    // Order numbers start at 1 and follow the order of adding. The next steps change them, so this
    // row list is the starting point for the move and the removal.
    EXPECT_EQ(linhas(QStringLiteral("select ordem, origemcoletor, mensagem, origemdados from tbmapaaponta order by ordem")),
              (QStringList{"1|F|VEIC-|10", "2|C|KM X|2"}));

    janela.grdApontamentos->selectRow(1);
    janela.btAcima->click();
    EXPECT_EQ(celula(janela.grdApontamentos, 0, 2), QStringLiteral("KM X"));
    EXPECT_EQ(janela.grdApontamentos->currentIndex().row(), 0) << "the moved prompt stays selected";

    // Nothing is selected again here: the removal acts on the prompt that was just moved up, "KM
    // X", because the selection followed it.
    r.mensagem(QStringLiteral("Deseja realmente excluir o apontamento?"), QMessageBox::Yes);
    janela.btRemover->click();
    r.esperarFim();
    // After the move "VEIC-" held order 2. Removing order 1 closes the gap, so it is back at 1.
    EXPECT_EQ(linhas(QStringLiteral("select ordem, mensagem from tbmapaaponta")), QStringList{"1|VEIC-"});
    capturarTela(QStringLiteral("mapas.png"), {&janela});

    // A map in groups names them before it is deleted; the memberships stay.
    executarTodos(contexto.conexao, {"insert into tbgrupomapaitens (idgrupomapa, idmapa, idunidade) values (1, 1, 1)"});
    contexto.conexao.commit();
    // A predicate is used instead of a fixed text because just the part naming the group, its
    // number and description, matters here.
    r.quando<QMessageBox>([](QMessageBox* m) {
        EXPECT_TRUE(m->text().contains(QStringLiteral("1 - FROTA LEVE"))) << m->text().toStdString();
        m->button(QMessageBox::Yes)->click();
    });
    janela.ActExcluir->trigger();
    r.esperarFim();
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from tbmapa where idmapa = 1")), QStringList{"0"});
    // The prompts go together with their map; "VEIC-" was still there before the deletion.
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from tbmapaaponta")), QStringList{"0"});
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from tbgrupomapaitens")), QStringList{"1"});
}

TEST_F(JanelasDoColetor, GrupoDeMapas)
{
    TfGrupoMapa janela(contexto);
    janela.show();
    janela.ActIncluir->trigger();
    janela.edDescricao->setText(QStringLiteral("COLHEITA"));
    janela.ActGravar->trigger();
    // The fixture's group took number 1, so the database gives this one 2. The window has to read
    // that number back, since adding maps to the group depends on it.
    EXPECT_EQ(janela.dataset().valor(QStringLiteral("idgrupomapa")).toInt(), 2) << "shown with its generated number";
    ASSERT_TRUE(janela.btAdiciona->isEnabled());
    Roteiro r;
    for (int vez = 0; vez < 2; ++vez) { // the second time the map is there already: nothing, no message
        escolherNaPesquisa(r, QStringLiteral("FIM"));
        janela.btAdiciona->click();
        r.esperarFim();
    }
    // Two picks of the same map leave one row, which shows that the second was ignored and not
    // stored as a duplicate.
    ASSERT_EQ(janela.grdMapas->linhas(), 1);
    EXPECT_EQ(celula(janela.grdMapas, 0, 0), QStringLiteral("2"));
    EXPECT_EQ(celula(janela.grdMapas, 0, 1), QStringLiteral("FIM DE TURNO"));
    capturarTela(QStringLiteral("grupos-de-mapas.png"), {&janela});
    // No row is selected beforehand: the removal works on the row the window itself left current
    // after adding.
    r.mensagem(QStringLiteral("Deseja realmente excluir o mapa?"), QMessageBox::Yes);
    janela.btRemove->click();
    r.esperarFim();
    EXPECT_EQ(janela.grdMapas->linhas(), 0);
    EXPECT_EQ(linhas(QStringLiteral("select count(*) from tbgrupomapaitens")), QStringList{"0"});
}

TEST_F(JanelasDoColetor, ColetorComResponsaveisEEnvio)
{
    // Collector 50 belongs to a second unit, which is expected to get number 2. The test itself
    // works in unit 1, so the later refusal of 50 shows that collector codes are unique across
    // units.
    executarTodos(contexto.conexao,
                  {"insert into tbunidade (nomeunidade, idempresa) values ('Unidade dois', 1)",
                   "insert into tbcoletor (idcoletor, descricao, idunidade) values (50, 'OUTRA', 2)"});
    contexto.conexao.commit();
    contexto.sessao.PortaIButton = 250; // no such device
    TfColetor janela(contexto);
    janela.show();
    // The single entry is the fixture's group, which is why index 0 can be chosen further down.
    ASSERT_EQ(janela.cbGrupoMapa->count(), 1);
    janela.ActIncluir->trigger();
    Roteiro r;
    // The first save is tried with the code still empty. The window has to stay in edit
    // afterwards, because the typing continues in the same record.
    r.mensagem(QStringLiteral("Favor informar o código para continuar"));
    janela.ActGravar->trigger();
    r.esperarFim();
    QTest::keyClicks(janela.edColetor, QStringLiteral("5x0"));
    EXPECT_EQ(janela.edColetor->text(), QStringLiteral("50")) << "digits only";
    QTest::keyClicks(janela.edDescricao, QStringLiteral("trator"));
    EXPECT_EQ(janela.edDescricao->text(), QStringLiteral("TRATOR"));
    r.mensagem(QStringLiteral("Já existe coletor cadastrado com o código informado. Favor cadastrar outro número"));
    janela.ActGravar->trigger();
    r.esperarFim();
    ASSERT_TRUE(janela.ActGravar->isEnabled()) << "still in edit";
    janela.edColetor->setText(QStringLiteral("51"));
    janela.ActGravar->trigger();
    // No group was chosen, so the column holds NULL and not 0. Collector 50 does not appear
    // because the query looks at unit 1.
    EXPECT_EQ(linhas(QStringLiteral("select idcoletor, descricao, idgrupomapa from tbcoletor where idunidade = 1")), QStringList{"51|TRATOR|NULL"});

    // COM250 does not exist either, yet the box is about the group: a collector without one is
    // turned down before the port is tried.
    r.quando<QMessageBox>([](QMessageBox* m) {
        EXPECT_TRUE(m->text().startsWith(QStringLiteral("O coletor não tem grupo de mapas"))) << m->text().toStdString();
        m->accept();
    });
    janela.btEnviar->click();
    r.esperarFim();

    escolherNaPesquisa(r, QStringLiteral("JOAO"));
    janela.btAdiciona->click();
    r.esperarFim();
    ASSERT_EQ(janela.grdResponsaveis->linhas(), 1);
    EXPECT_EQ(celula(janela.grdResponsaveis, 0, 1), QStringLiteral("JOAO DA SILVA"));

    janela.ActAlterar->trigger();
    janela.cbGrupoMapa->setCurrentIndex(0);
    EXPECT_FALSE(janela.btEnviar->isEnabled()) << "the terminal gets what is saved";
    janela.ActGravar->trigger();
    // With the group saved, a prompt on map 2 and that map in group 1, there is something to send,
    // so the sending gets as far as opening the port.
    executarTodos(contexto.conexao,
                  {"insert into tbmapaaponta (idmapa, ordem, origemcoletor, mensagem, origemdados, idunidade) values (2, 1, 'C', 'KM', 2, 1)",
                   "insert into tbgrupomapaitens (idgrupomapa, idmapa, idunidade) values (1, 2, 1)"});
    contexto.conexao.commit();
    r.quando<QMessageBox>([](QMessageBox* m) {
        EXPECT_TRUE(m->text().startsWith(QStringLiteral("Não foi possível abrir a porta COM250"))) << m->text().toStdString();
        m->accept();
    });
    janela.btEnviar->click();
    r.esperarFim();
    capturarTela(QStringLiteral("coletores.png"), {&janela});
    // No answer is queued because removing a person asks nothing, unlike removing a map or a
    // prompt. If a question were added here, this call would need a script too.
    janela.btRemove->click();
    EXPECT_EQ(janela.grdResponsaveis->linhas(), 0);
}

TEST_F(JanelasDoColetor, OpcoesGravamAPortaQueASessaoUsaNaHora)
{
    TfmMain principal(contexto);
    principal.show();
    Roteiro r;
    r.quando<TfConfig>([](TfConfig* d) {
        ASSERT_GT(d->cbPortaSerial->count(), 0);
        const QString primeira = d->cbPortaSerial->itemText(0);
        // The tooltip must be built from the same port number and program folder that the link
        // library uses to find the device, so the test calculates it with the library's own
        // functions.
        EXPECT_EQ(d->cbPortaSerial->itemData(0, Qt::ToolTipRole).toString(),
                  vantilink::caminhoPorta(vantilink::numeroDaPorta(primeira), vantilink::pastaDoPrograma()))
            << "each port shows the device it opens";
        // Added by hand so that the choice does not depend on the ports the test machine offers.
        d->cbPortaSerial->addItem(QStringLiteral("COM12"));
        d->cbPortaSerial->setCurrentText(QStringLiteral("COM12"));
        capturarTela(QStringLiteral("opcoes.png"), {d});
        d->actOk()->trigger();
    });
    principal.findChild<QAction*>(QStringLiteral("acUtilOpcoes"))->trigger();
    r.esperarFim();
    // The choice has to land in two places: the INI file, for the next start, and the open
    // session, so that it counts without a new login.
    EXPECT_EQ(lerPortaIButton(contexto.ini), 12);
    EXPECT_EQ(contexto.sessao.PortaIButton, 12);

    // Cancelling writes nothing.
    r.quando<TfConfig>([](TfConfig* d) {
        d->cbPortaSerial->setCurrentIndex(0);
        d->actCancelar()->trigger();
    });
    principal.findChild<QAction*>(QStringLiteral("acUtilOpcoes"))->trigger();
    r.esperarFim();
    EXPECT_EQ(lerPortaIButton(contexto.ini), 12);

    // The key reader's owserver: shown, checked, saved.
    EXPECT_EQ(lerServidorOw(contexto.ini), QStringLiteral("127.0.0.1:4304"));
    r.quando<TfConfig>([](TfConfig* d) {
        EXPECT_EQ(d->edServidorOw->text(), QStringLiteral("127.0.0.1:4304"));
        d->edServidorOw->setText(QStringLiteral("leitor da oficina"));
        // The refusal box opens while the outer script is still inside this step, so it needs a
        // script of its own, queued before OK is triggered.
        Roteiro recusa;
        recusa.mensagem(QStringLiteral("O endereço do leitor (owserver) deve ser servidor:porta, por exemplo 127.0.0.1:4304."));
        d->actOk()->trigger();
        recusa.esperarFim();
        EXPECT_TRUE(d->isVisible()) << "nothing saved; the window stays";
        // The same dialog is then accepted with a valid host and port, which shows that a refusal
        // does not block a second attempt.
        d->edServidorOw->setText(QStringLiteral("10.0.0.5:4304"));
        d->actOk()->trigger();
    });
    principal.findChild<QAction*>(QStringLiteral("acUtilOpcoes"))->trigger();
    r.esperarFim();
    EXPECT_EQ(lerServidorOw(contexto.ini), QStringLiteral("10.0.0.5:4304"));
    // Closing the main window raises a question, and it is answered here so that close() can
    // finish.
    r.quando<QMessageBox>([](QMessageBox* m) { m->button(QMessageBox::Yes)->click(); });
    principal.close();
    r.esperarFim();
}

TEST_F(JanelasDoColetor, FormatarPerguntaAntes)
{
    // The port is handed to the window directly, so the session's PortaIButton plays no part in
    // this test.
    TfFormatar janela(contexto, 250);
    janela.show();
    capturarTela(QStringLiteral("formatar.png"), {&janela});
    Roteiro r;
    r.mensagem(QStringLiteral("Esse processo é IRREVERSÍVEL. Tem certeza que deseja continuar?\n\nColetor na porta COM250."), QMessageBox::No);
    janela.actOk()->trigger();
    r.esperarFim();
    // Answering No must leave the disk untouched: neither the file for the collected data nor a
    // FORMATA entry in the system folder may exist.
    EXPECT_FALSE(QFile::exists(janela.formatacao().arquivoColetado()));
    EXPECT_FALSE(QDir(contexto.sessao.PastaSistema).exists(QStringLiteral("FORMATA")));
    // On a port that does not open the link library's outcome is the third box.
    r.mensagem(QStringLiteral("Esse processo é IRREVERSÍVEL. Tem certeza que deseja continuar?\n\nColetor na porta COM250."), QMessageBox::Yes);
    r.quando<QMessageBox>([](QMessageBox* m) {
        EXPECT_TRUE(m->text().startsWith(QStringLiteral("Operação 1 - "))) << m->text().toStdString();
        m->accept();
    });
    janela.actOk()->trigger();
    // This wait gets an explicit limit because the operation is really attempted on the port
    // before its result box can appear.
    r.esperarFim(30000);
}

// Enter in every field of the windows where it once pressed a hidden
// default button (the collector's Enviar, the map's Adicionar apontamento,
// the options' Formatar coletor): no button is pressed, no window opens.
TEST_F(JanelasDoColetor, EnterNuncaPressionaUmBotaoQueNaoEstaEmFoco)
{
    // Collector 51 points at group 1, which now holds map 2, so the windows have linked records to
    // work with.
    executarTodos(contexto.conexao,
                  {"insert into tbcoletor (idcoletor, descricao, idgrupomapa, idunidade) values (51, 'TRATOR', 1, 1)",
                   "insert into tbgrupomapaitens (idgrupomapa, idmapa, idunidade) values (1, 2, 1)"});
    contexto.conexao.commit();
    contexto.sessao.PortaIButton = 250;
    // The table holds factories and not windows, so each window is created in its own pass and
    // destroyed at the end of it. Just one of them is open at a time, which keeps focus and key
    // presses unambiguous.
    const struct {
        const char* nome;
        std::function<std::unique_ptr<QDialog>()> criar;
    } janelas[] = {
        {"Coletores", [&] { return std::make_unique<TfColetor>(contexto); }},
        {"Mapas", [&] { return std::make_unique<TfMapa>(contexto); }},
        {"Opções", [&] { return std::make_unique<TfConfig>(contexto); }},
    };
    for (const auto& j : janelas) {
        SCOPED_TRACE(j.nome);
        std::unique_ptr<QDialog> janela = j.criar();
        janela->show();
        janela->activateWindow();
        // Focus exists only in an active window. Without this wait focusWidget() could return null
        // and the walk below would stop at once.
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
        int pressionados = 0;
        // The search is recursive, so buttons inside nested panels are counted too; check boxes
        // are left out.
        for (QAbstractButton* b : janela->findChildren<QAbstractButton*>())
            if (!qobject_cast<QCheckBox*>(b))
                QObject::connect(b, &QAbstractButton::clicked, [&pressionados] { ++pressionados; });
        // Whatever opens is closed and named.
        QStringList abertas;
        // The timer keeps firing inside the event loop of a modal box. That matters if Return does
        // open one: the box is closed from here, keyClick gets to return, and the test reports the
        // class name where it would otherwise hang.
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != janela.get()) {
                abertas << QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        vigia.start(20);

        QList<QWidget*> campos;
        // Tab walks through the window from the initial focus and collects the fields in order.
        // Buttons are skipped because Return on a focused button may rightly press it, and repeats
        // are ignored once the walk wraps round. The limit must stay at or above the number of tab
        // stops for the walk to reach each field.
        for (int i = 0; i < 30; ++i) {
            QWidget* foco = QApplication::focusWidget();
            ASSERT_NE(foco, nullptr);
            if (!qobject_cast<QAbstractButton*>(foco) && !campos.contains(foco))
                campos << foco;
            QTest::keyClick(foco, Qt::Key_Tab);
        }
        ASSERT_FALSE(campos.isEmpty());
        for (QWidget* campo : std::as_const(campos)) {
            campo->setFocus(Qt::TabFocusReason);
            QTest::keyClick(campo, Qt::Key_Return);
            // Longer than the 20 ms of the timer, so that a box opened by Return is noticed before
            // the checks.
            esperar(30);
            EXPECT_EQ(pressionados, 0) << campo->metaObject()->className() << " " << campo->objectName().toStdString();
            EXPECT_TRUE(abertas.isEmpty()) << abertas.join(QLatin1Char(' ')).toStdString();
            // Reset after each field, so that one failure is not reported again for the fields
            // that follow.
            pressionados = 0;
            abertas.clear();
        }
        EXPECT_TRUE(janela->isVisible());
        capturarTela(QStringLiteral("enter-%1.png").arg(QString::fromUtf8(j.nome).toLower()), {janela.get()});
    }
}

TEST_F(JanelasDoColetor, LeituraDoIButton)
{
    QProcess owserver;
    // The helper starts the server and returns its address, which goes into the INI before the
    // dialog is opened so that the reader finds it there.
    contexto.ini.gravarTexto(QStringLiteral("CONFIG"), QStringLiteral("OWSERVER"), iniciarOwserverComUmaChave(owserver));
    Roteiro r;
    r.quando<TfLerIbutton>([](TfLerIbutton* d) {
        // Polls for up to 100 times 100 ms, about ten seconds, and stops as soon as an identifier
        // shows. If none arrives, the comparison below fails.
        for (int i = 0; i < 100 && d->lbIdentificador->text().isEmpty(); ++i)
            esperar(100);
        EXPECT_EQ(d->lbIdentificador->text(), QStringLiteral("10000"));
        EXPECT_TRUE(d->lbAviso->isHidden()) << "the server answered";
        capturarTela(QStringLiteral("ler-ibutton.png"), {d});
        d->actOk->trigger();
    });
    const auto id = lerIButton(contexto, nullptr);
    r.esperarFim();
    ASSERT_TRUE(id);
    // The reading carries two forms of the same key: the short one, 10000, is the tail of the full
    // one and is what the dialog displayed.
    EXPECT_EQ(id->completo, QStringLiteral("0000FE010000"));
    EXPECT_EQ(id->curto, QStringLiteral("10000"));
    owserver.terminate();
    owserver.waitForFinished();

    // No server: the dialog says how to start one. No key: OK says so and
    // the dialog stays.
    contexto.ini.gravarTexto(QStringLiteral("CONFIG"), QStringLiteral("OWSERVER"), QStringLiteral("127.0.0.1:1"));
    r.quando<TfLerIbutton>([](TfLerIbutton* d) {
        for (int i = 0; i < 50 && d->lbAviso->isHidden(); ++i)
            esperar(100);
        EXPECT_TRUE(d->lbAviso->isVisible());
        EXPECT_EQ(d->lbAviso->text(), mensagemSemServidorOw(QStringLiteral("127.0.0.1:1")));
        EXPECT_TRUE(d->lbAviso->text().contains(QStringLiteral("systemctl start owserver")));
        capturarTela(QStringLiteral("ler-ibutton-sem-servidor.png"), {d});
        // Deferred so that this step returns first and OK then runs from the event loop, where its
        // error box can be answered by the inner script. Passing d as context drops the call if
        // the dialog is gone by then.
        QTimer::singleShot(0, d, [d] {
            Roteiro caixa;
            caixa.mensagem(QStringLiteral("Não foi possível ler o ibutton."));
            d->actOk->trigger();
            caixa.esperarFim();
            EXPECT_TRUE(d->isVisible());
            d->actCancelar->trigger();
        });
    });
    // Cancelling gives an empty result, not a key with blank text, so callers have to test it
    // before use.
    EXPECT_FALSE(lerIButton(contexto, nullptr));
    r.esperarFim();
}
