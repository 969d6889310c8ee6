// The review screen, record editing, the meter change and the collection
// report windows, driven offscreen on the real database.
#include "tests/core/review_fixture.h"
#include "tests/quarvo/gui_script.h"
#include "tests/quarvo/window_context.h"

#include "core/review/record_editing.h"
#include "core/review/summary_list.h"
#include "core/spreadsheet/spreadsheet.h"
#include "quarvo/app/search_dialog.h"
#include "quarvo/report/collection_report_windows.h"
#include "quarvo/report/preview_window.h"
#include "quarvo/report/search_box.h"
#include "quarvo/review/column_chooser.h"
#include "quarvo/review/consistency_window.h"
#include "quarvo/review/editing_window.h"
#include "quarvo/review/filter_dialog.h"
#include "quarvo/review/review_window.h"
#include "quarvo/review/summary_model.h"
#include "widgets/date_field.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using namespace quarvo;

namespace {

// The records listed by the review screen that abrir opens (closed at once).
QList<int> registrosDaRevisaoAberta(const std::function<void()>& abrir)
{
    // The ids are copied inside the step because the review window exists only while abrir is
    // running. An empty list means the window opened and listed nothing.
    QList<int> listados;
    Roteiro roteiro;
    roteiro.quando<TfDadosColeta>([&](TfDadosColeta* revisao) {
        for (int i = 0; i < revisao->lista().quantidade(); ++i)
            listados << revisao->lista().idcoleta(i);
        revisao->accept();
    });
    abrir();
    roteiro.esperarFim();
    return listados;
}

// The preview abrir opens shows the report of that title and number of lines.
void conferirPrevia(const std::function<void()>& abrir, const QString& titulo, int linhas)
{
    // The step is queued before abrir is called, and it closes the preview itself so that the call
    // can return. The count is of detail lines, so it does not change with the page layout.
    Roteiro roteiro;
    roteiro.quando<TfVisualizaRelatorio>([&](TfVisualizaRelatorio* previa) {
        EXPECT_EQ(previa->relatorio().titulo(), titulo);
        EXPECT_EQ(previa->relatorio().linhasDeDetalhe(), linhas);
        previa->reject();
    });
    abrir();
    roteiro.esperarFim();
}

// The tests rely on fixed ids from the review records: 2 is inconsistent, 4 exported, 5 rejected
// by SAP, 6 ignored and 11 has no vehicle. Changing those records changes the expected lists in
// nearly every test below.
class TelaDeRevisao : public ComContextoAposLogin {
protected:
    void SetUp() override
    {
        ComContextoAposLogin::SetUp();
        gravarRegistrosDeRevisao(contexto.conexao);
        // valor() reads through a second connection, which sees only committed data, so the
        // records are committed before a test starts.
        contexto.conexao.commit();
    }

    // Gives the ids in the order of the window's own list, which stays the same when the user
    // sorts the grid.
    static QList<int> ids(const TfDadosColeta& janela)
    {
        QList<int> r;
        for (int i = 0; i < janela.lista().quantidade(); ++i)
            r << janela.lista().idcoleta(i);
        return r;
    }

    // The current row of the window is used directly as a position in the list, so a row must be
    // current when this is called.
    static int registroAtual(const TfDadosColeta& janela) { return janela.lista().idcoleta(janela.linhaAtual()); }

    // The record has to be listed, since its row is looked up in the list and passed on without a
    // check.
    static void irPara(TfDadosColeta& janela, int idcoleta) { janela.irParaLinha(janela.lista().linhaDoRegistro(idcoleta)); }

    // Reads the colour the grid would paint in the first column. The row comes from the list and
    // is used in the model, so the two must be in the same order: call it only while the grid is
    // not sorted.
    static QColor cor(const TfDadosColeta& janela, int idcoleta)
    {
        return janela.modelo->index(janela.lista().linhaDoRegistro(idcoleta), 0).data(Qt::BackgroundRole).value<QColor>();
    }

    // Opens a new connection for each query, so a value returned here has been committed and is
    // not just pending in the window's transaction. It gives the first value of the result: an SQL
    // null comes as the text NULL, and no rows give an empty string.
    QString valor(const QString& sql)
    {
        Conexao outra(QStringLiteral("outra"));
        outra.abrir(banco.parametros());
        return linhasDaConsulta(outra, sql).value(0);
    }
};

TEST_F(TelaDeRevisao, CoresPorEstadoEAchadosDoRegistroAtual)
{
    TfDadosColeta janela(contexto);
    janela.abrir(SelecaoResumo::daImportacao(0));
    janela.show();
    // Record 6 is missing because it is ignored, and 11 comes before 10 because the list is not
    // ordered by id.
    EXPECT_EQ(ids(janela), (QList<int>{1, 2, 3, 4, 5, 7, 8, 11, 10}));
    EXPECT_EQ(cor(janela, 1), QColor(Qt::white)) << "passed";
    EXPECT_EQ(cor(janela, 2), QColor(255, 128, 128)) << "inconsistent";
    EXPECT_EQ(cor(janela, 3), QColor(128, 128, 192)) << "never checked";
    EXPECT_EQ(cor(janela, 4), QColor(183, 219, 255)) << "exported";
    // Record 5 meets two conditions at once, and the rejection wins over the colour that record 2
    // gets for being inconsistent.
    EXPECT_EQ(cor(janela, 5), QColor(Qt::yellow)) << "rejected by SAP, inconsistent too";

    // The letter after each & is the keyboard shortcut, so it is part of what is checked. The two
    // exports must not share one: E for the spreadsheet, S for SAP.
    const QStringList barra = {janela.actInserir->text(),   janela.actExportaExcel->text(), janela.actRelatorio->text(),
                               janela.actConsistir->text(), janela.actExporta->text(),      janela.actOk()->text()};
    EXPECT_EQ(barra,
              (QStringList{QStringLiteral("&Inserir"), QStringLiteral("&Exportar"), QStringLiteral("&Relatório"), QStringLiteral("&Consistir"),
                           QStringLiteral("Exportar &SAP"), QStringLiteral("&Fechar")}));
    EXPECT_EQ(janela.modelo->headerData(16, Qt::Horizontal).toString(), QStringLiteral("Hs Horimetro"));

    // Moving to a record is enough to refill the findings panel. Going from 2 to 1 to 5 covers a
    // record with two findings, one with none and one with a single finding, so leftovers from the
    // previous record would show.
    irPara(janela, 2);
    EXPECT_TRUE(janela.painelConstatacoes->isVisible());
    EXPECT_EQ(janela.gradeConstatacoes->count(), 2);
    capturarTela(QStringLiteral("revisao-dados-da-coleta.png"), {&janela});
    irPara(janela, 1);
    EXPECT_FALSE(janela.painelConstatacoes->isVisible()) << "another record's findings never stay";
    irPara(janela, 5);
    // The count is asserted because the item read next would not exist in an empty list.
    ASSERT_EQ(janela.gradeConstatacoes->count(), 1);
    EXPECT_EQ(janela.gradeConstatacoes->item(0)->text(), QStringLiteral("Horas demais"));

    // The search follows the text without Enter. setText delivers "11" whole, so the search does
    // not pass through "1" first.
    janela.edPesquisa->setText(QStringLiteral("11"));
    EXPECT_EQ(registroAtual(janela), 11);
    janela.edPesquisa->setText(QStringLiteral("8"));
    EXPECT_EQ(registroAtual(janela), 8);
}

TEST_F(TelaDeRevisao, FiltroEstreitaAListaEDevolveOsIgnoradosDoPeriodo)
{
    TfDadosColeta janela(contexto);
    janela.abrir(SelecaoResumo::daImportacao(0));
    janela.show();
    // The label has three states in this test: no filter active at the start, the names of the
    // filtered dimensions, and no filter selected once the panel has been used and emptied.
    EXPECT_EQ(janela.lbFiltro->text(), QStringLiteral("Sem filtro ativo"));
    janela.AlternarFiltros();
    EXPECT_EQ(janela.btExibirFiltros->text(), QStringLiteral("Ocultar"));

    Roteiro roteiro;
    roteiro.quando<TfFiltra>([&](TfFiltra* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Seleção para filtro"));
        EXPECT_EQ(d->lista->count(), 2);
        // The search ignores case, so the lower-case text finds CAMINHAO 02 and makes it the
        // current item.
        d->edLocalizar->setText(QStringLiteral("caminhao"));
        EXPECT_EQ(d->lista->currentItem()->text(), QStringLiteral("CAMINHAO 02"));
        // Being current is not enough to filter: the check mark makes the choice. Further down the
        // same button is pressed with nothing checked, and that clears the dimension.
        d->lista->currentItem()->setCheckState(Qt::Checked);
        capturarTela(QStringLiteral("revisao-selecao-para-filtro.png"), {&janela, d});
        d->btFiltrar->click();
    });
    janela.EscolherFiltro(DimensaoFiltro::Veiculo);
    roteiro.esperarFim();
    // A filter runs a new query over the period instead of hiding rows of the opened list. That is
    // how record 6, absent from the nine listed at first, appears among those of this vehicle.
    EXPECT_EQ(ids(janela), (QList<int>{4, 5, 6, 7})) << "the ignored record of the period is back";
    EXPECT_EQ(janela.memosFiltro[0]->toPlainText(), QStringLiteral("CAMINHAO 02"));
    capturarTela(QStringLiteral("revisao-filtros-abertos.png"), {&janela});

    janela.AlternarFiltros();
    EXPECT_EQ(janela.btExibirFiltros->text(), QStringLiteral("Exibir"));
    EXPECT_EQ(janela.lbFiltro->text(), QStringLiteral("Filtrando:  Veículo"));

    // Nothing checked clears the dimension and rebuilds the list.
    roteiro.quando<TfFiltra>([](TfFiltra* d) { d->btFiltrar->click(); });
    janela.EscolherFiltro(DimensaoFiltro::Veiculo);
    roteiro.esperarFim();
    // Clearing the filter does not bring back the opening list: the period's query now gives ten
    // records, the first nine plus the ignored 6.
    EXPECT_EQ(ids(janela), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 11, 10}));
    // The panel is closed at this point. The first call opens it and the second closes it again,
    // after which the label shows the empty filter.
    janela.AlternarFiltros();
    janela.AlternarFiltros();
    EXPECT_EQ(janela.lbFiltro->text(), QStringLiteral("Sem filtro selecionado"));
}

TEST_F(TelaDeRevisao, IgnorarConfirmaAntesEGravaNaHora)
{
    TfDadosColeta janela(contexto);
    janela.abrir(SelecaoResumo::daImportacao(0));
    janela.show();
    irPara(janela, 3);
    Roteiro roteiro;
    QStringList opcoes;
    roteiro.quando<QMenu>([&](QMenu* menu) {
        for (QAction* a : menu->actions())
            opcoes << a->text();
        menu->close();
    });
    // The signal is emitted by hand in place of a right click. The step only reads the menu and
    // closes it, so nothing is ignored yet.
    Q_EMIT janela.grade->customContextMenuRequested(QPoint(5, 5));
    roteiro.esperarFim();
    EXPECT_EQ(opcoes, QStringList{QStringLiteral("Ignorar apontamento")});

    // Each answer gets its own run: No must leave the record listed, while Yes must ask first and
    // then report, in the order the two steps are queued.
    roteiro.mensagem(PerguntaIgnorar, QMessageBox::No);
    janela.IgnorarAtual();
    roteiro.esperarFim();
    EXPECT_TRUE(ids(janela).contains(3));

    roteiro.mensagem(PerguntaIgnorar, QMessageBox::Yes);
    roteiro.mensagem(MensagemIgnorado);
    janela.IgnorarAtual();
    roteiro.esperarFim();
    EXPECT_FALSE(ids(janela).contains(3));
    // The value is read through the other connection, so it shows that ignoring commits at once,
    // without waiting for the review window to close.
    EXPECT_EQ(valor(QStringLiteral("select ignorado from tbcoleta where idcoleta = 3")), QStringLiteral("S")) << "committed";
    EXPECT_FALSE(contexto.conexao.emTransacao() && valor(QStringLiteral("select count(*) from tbcoletaalteracao")) == QLatin1String("0"));
}

TEST_F(TelaDeRevisao, ExportadoNaoAbreORejeitadoSeCorrigeEAPosicaoFica)
{
    TfDadosColeta janela(contexto);
    janela.abrir(SelecaoResumo::daImportacao(0));
    janela.show();
    // An exported record gives only the message. The script has no step for the editing window,
    // because none should open.
    irPara(janela, 4);
    Roteiro roteiro;
    roteiro.mensagem(MensagemJaExportado);
    janela.EditarAtual();
    roteiro.esperarFim();

    irPara(janela, 5);
    // Saving runs the query again and rebuilds the list, so the row is noted beforehand to check
    // that the user is put back on it.
    const int linha = janela.grade->currentIndex().row();
    roteiro.quando<TfModificaColeta>([&](TfModificaColeta* edicao) {
        EXPECT_EQ(edicao->lbIdColeta->text(), QStringLiteral("5"));
        EXPECT_EQ(edicao->lbColetor->text(), QStringLiteral("COLETOR A"));
        EXPECT_EQ(edicao->campo(QStringLiteral("idveiculo"))->text(), QStringLiteral("CAMINHAO 02"));
        EXPECT_EQ(edicao->campo(QStringLiteral("idmotorista"))->text(), QStringLiteral("OTTO"));
        EXPECT_EQ(edicao->edDataHora->text(), QStringLiteral("02/03/2026 19:00:00"));
        // Real key presses are used because setText would go past the input check. The field holds
        // 7: the x is dropped, the 9 is added at the end, and 79 remains.
        QTest::keyClicks(edicao->edHodometro, QStringLiteral("x9"));
        EXPECT_EQ(edicao->edHodometro->text(), QStringLiteral("79")) << "only digits";
        capturarTela(QStringLiteral("revisao-corrigir-apontamento.png"), {&janela, edicao});
        edicao->actOk()->trigger();
    });
    janela.EditarAtual();
    roteiro.esperarFim();
    EXPECT_EQ(janela.grade->currentIndex().row(), linha) << "the same place after the new query";
    EXPECT_EQ(registroAtual(janela), 5);
    EXPECT_EQ(janela.lista().texto(janela.linhaAtual(), QStringLiteral("hodometro")), QStringLiteral("79"));
    EXPECT_EQ(janela.lista().texto(janela.linhaAtual(), QStringLiteral("aprovado")), QStringLiteral("N"));
    // The history keeps who changed what, one row for each column. Here the reading went from 7 to
    // 79 under the logged-in user.
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('|', login, coluna, valoranterior, valornovo) from tbcoletaalteracao "
                                   "where idcoleta = 5 and coluna = 'hodometro'")),
              QStringLiteral("ADMINISTRADOR|hodometro|7|79"));

    // The history shows under the fields the next time.
    TfModificaColeta outra(contexto);
    // A second window loads the record again, so the history it shows comes from the database. One
    // save left two entries, because aprovado changed together with the reading.
    outra.carregar(5);
    EXPECT_EQ(outra.historico->topLevelItemCount(), 2) << "the reading and aprovado";
}

// The list has the keyboard: Enter or F2 opens the current record (and never
// the filters), and one Tab leaves the record's date.
TEST_F(TelaDeRevisao, TecladoAbreORegistroEUmTabSaiDaData)
{
    TfDadosColeta janela(contexto);
    janela.abrir(SelecaoResumo::daImportacao(0));
    janela.show();
    janela.activateWindow();
    // Keyboard focus can be checked only in an active window, so the test stops here if the window
    // never becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    EXPECT_EQ(QApplication::focusWidget(), janela.grade);
    QList<int> abertos;
    // The hook takes the place of the editing window and just notes the id. Without it each key
    // would open a modal window and hold up the next one.
    janela.editarRegistro = [&](int idcoleta, bool insercao) {
        EXPECT_FALSE(insercao);
        abertos << idcoleta;
        return false;
    };
    // Moving down first makes a row other than the first one current, so a key that always opened
    // the top record would fail. The id is read after the move.
    QTest::keyClick(janela.grade, Qt::Key_Down);
    const int atual = janela.lista().idcoleta(janela.linhaAtual());
    // Qt tells the main Enter key (Key_Return) from the one on the keypad (Key_Enter), so both are
    // pressed.
    for (const Qt::Key tecla : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_F2})
        QTest::keyClick(janela.grade, tecla);
    EXPECT_EQ(abertos, (QList<int>{atual, atual, atual}));
    // The button says "Exibir Filtros" only until its first use. Later it alternates between
    // "Ocultar" and "Exibir", so even an even number of toggles would show here.
    EXPECT_EQ(janela.btExibirFiltros->text(), QStringLiteral("Exibir Filtros")) << "Enter does not toggle the filters";

    TfModificaColeta edicao(contexto);
    edicao.carregar(2);
    edicao.show();
    edicao.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edicao));
    // A QDateTimeEdit normally uses Tab to walk through its sections, from day to month and so on.
    // The focus arrives as if by Tab, and a single further Tab has to leave the whole field.
    edicao.edDataHora->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edicao.edDataHora, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), edicao.edDataHora);
    EXPECT_NE(QApplication::focusWidget(), nullptr);
}

// Nothing is stored that the user did not fill; a record without a map or a
// vehicle is stored only when confirmed.
TEST_F(TelaDeRevisao, InsercaoVaziaNaoGravaESemMapaOuVeiculoPergunta)
{
    // The number is kept as text and compared after each attempt: unchanged after the empty form
    // and after No, one more after Yes.
    const QString antes = valor(QStringLiteral("select count(*) from tbcoleta"));
    TfModificaColeta edicao(contexto);
    // A new record starts with a date already in place, today at midnight. Such values do not
    // count as filled by the user, so saving now is still refused.
    edicao.prepararInsercao();
    edicao.show();
    Roteiro r;
    r.mensagem(MensagemNadaPreenchido);
    edicao.Gravar();
    r.esperarFim();
    EXPECT_TRUE(edicao.isVisible());
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbcoleta")), antes);

    // One reading is enough to pass the first check, and the next one takes over. The question
    // names both missing parts here; when a map has been chosen it names only the vehicle.
    edicao.edHodometro->setText(QStringLiteral("1500"));
    r.mensagem(QStringLiteral("O novo apontamento está sem mapa e veículo. Deseja gravá-lo assim mesmo?"), QMessageBox::No);
    edicao.Gravar();
    r.esperarFim();
    EXPECT_TRUE(edicao.isVisible()) << "No keeps the form to complete";
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbcoleta")), antes);

    r.mensagem(QStringLiteral("O novo apontamento está sem mapa e veículo. Deseja gravá-lo assim mesmo?"), QMessageBox::Yes);
    edicao.Gravar();
    r.esperarFim();
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbcoleta")).toInt(), antes.toInt() + 1);
}

TEST_F(TelaDeRevisao, InsercaoPelaTelaComPesquisaEDelete)
{
    TfDadosColeta janela(contexto);
    janela.abrir(SelecaoResumo::daImportacao(0));
    janela.show();
    Roteiro roteiro;
    // The whole insertion happens inside this step, because Inserir does not return until the
    // editing window closes.
    roteiro.quando<TfModificaColeta>([&](TfModificaColeta* edicao) {
        EXPECT_TRUE(edicao->insercao());
        // A new record has no number until it is stored, so the label for it stays hidden.
        EXPECT_FALSE(edicao->lbIdColeta->isVisible());
        EXPECT_EQ(edicao->edDataHora->dateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
        // The search windows open while the outer step is still running, so they are answered by a
        // script of their own. The final question gets another one for the same reason.
        Roteiro pesquisas;
        pesquisas.quando<TfPesquisa>([](TfPesquisa* d) {
            auto* busca = d->findChild<QLineEdit*>(QStringLiteral("EdtIncremental"));
            busca->setText(QStringLiteral("Fim de"));
            // The incremental search reacts a little after the typing. Return takes the current
            // row, so pressing it too early would choose the wrong map.
            esperar(400);
            QTest::keyClick(busca, Qt::Key_Return);
        });
        edicao->pesquisar(QStringLiteral("idmapa"));
        pesquisas.esperarFim();
        EXPECT_EQ(edicao->campo(QStringLiteral("idmapa"))->text(), QStringLiteral("Fim de turno"));
        pesquisas.quando<TfPesquisa>([](TfPesquisa* d) {
            // Nothing is typed this time: once the list has loaded, Return takes the row the
            // search window starts on.
            esperar(300);
            QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("EdtIncremental")), Qt::Key_Return);
        });
        edicao->pesquisar(QStringLiteral("idoperacao"));
        pesquisas.esperarFim();
        edicao->edHodometro->setText(QStringLiteral("2000"));
        capturarTela(QStringLiteral("revisao-inserindo-apontamento.png"), {&janela, edicao});
        Roteiro pergunta;
        pergunta.mensagem(QStringLiteral("O novo apontamento está sem veículo. Deseja gravá-lo assim mesmo?"), QMessageBox::Yes);
        edicao->actOk()->trigger();
        pergunta.esperarFim();
    });
    janela.Inserir();
    roteiro.esperarFim();
    // The fixture's ids end at 11, so this condition finds just the new record, whatever number it
    // received.
    const QString novo = valor(QStringLiteral("select concat_ws('|', tipocoleta, idmapa, hodometro, idunidade, idoperacao) from tbcoleta "
                                              "where idcoleta > 11"));
    // Only the map, the operation and the odometer were chosen in the window. The type FT and unit
    // 1 were filled in by the form.
    EXPECT_EQ(novo, QStringLiteral("FT|2|2000|1|1"));
    // The list is refreshed after the insertion: nine records before, ten now.
    EXPECT_EQ(ids(janela).size(), 10);

    // Delete empties a searched field and its value.
    TfModificaColeta edicao(contexto);
    edicao.carregar(2);
    edicao.show();
    // Deleting has to clear both the text on screen and the id behind it. Clearing the text alone
    // would save the old operation under an empty field.
    QTest::keyClick(edicao.campo(QStringLiteral("idoperacao")), Qt::Key_Delete);
    EXPECT_EQ(edicao.campo(QStringLiteral("idoperacao"))->text(), QString());
    EXPECT_EQ(edicao.valores().value(QStringLiteral("idoperacao")).toInt(), 0);
    edicao.Gravar();
    // An emptied field is stored as 0, not as null.
    EXPECT_EQ(valor(QStringLiteral("select idoperacao from tbcoleta where idcoleta = 2")), QStringLiteral("0"));
}

TEST_F(TelaDeRevisao, TrocaDeHodometroGravadaMesmoQuandoACorrecaoECancelada)
{
    TfModificaColeta edicao(contexto);
    edicao.carregar(2);
    edicao.show();
    int tentativas = 0;
    // The hook replaces the modal run of the meter change window. The test shows the window
    // itself, tries three times to accept it and returns whether it was accepted, which the form
    // treats as the user's answer.
    edicao.executarTroca = [&](TfTrocakmHora& d) {
        d.show();
        EXPECT_EQ(d.lbVeiculo->text(), QStringLiteral("TRATOR 01"));
        EXPECT_EQ(d.edValorAtual->text(), QStringLiteral("1012"));
        // The current value comes from the record's odometer. The previous one starts at 0, and
        // only an empty field is tried as invalid here.
        EXPECT_EQ(d.edValorAnterior->text(), QStringLiteral("0"));
        Roteiro roteiro;
        roteiro.mensagem(QStringLiteral("Favor informar um valor válido para o campo VALOR ANTERIOR."));
        d.edValorAnterior->clear();
        d.accept();
        roteiro.esperarFim();
        // Without a window system the window may not be active, and then focus cannot be checked;
        // the second half of the condition lets that case pass.
        EXPECT_TRUE(d.edValorAnterior->hasFocus() || !d.isActiveWindow());
        // The fields are checked in order: the reason is asked for only when the previous value is
        // filled, so each refusal shows one message at a time.
        roteiro.mensagem(QStringLiteral("Favor informar o motivo da troca."));
        d.edValorAnterior->setText(QStringLiteral("990"));
        d.accept();
        roteiro.esperarFim();
        d.edMotivo->setText(QStringLiteral("Painel novo"));
        capturarTela(QStringLiteral("revisao-troca-de-hodometro.png"), {&edicao, &d});
        d.accept();
        // Two accepts were refused inside the same run, so the count stays at one: a refusal keeps
        // the window open and does not start the change again.
        ++tentativas;
        return d.result() == QDialog::Accepted;
    };
    edicao.TrocarHodometro();
    EXPECT_EQ(tentativas, 1);
    // The form is abandoned after the change was accepted. The row must still be there, because
    // the meter change is stored on its own and does not wait for the record to be saved.
    edicao.reject();
    // Row as stored: vehicle V1, previous value 990, new value 1012 taken from the record, then
    // the reason and the login.
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('|', idveiculo, valoranterior, novovalor, motivo, login) from tbtrocakmhora")),
              QStringLiteral("V1|990|1012|Painel novo|ADMINISTRADOR"));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from tbcoletaalteracao")), QStringLiteral("0")) << "the record is unchanged";

    // A record without a vehicle has no change to register.
    TfModificaColeta semVeiculo(contexto);
    semVeiculo.carregar(11);
    semVeiculo.show();
    edicao.executarTroca = [](TfTrocakmHora&) { return true; };
    Roteiro roteiro;
    roteiro.mensagem(MensagemTrocaSemVeiculo);
    semVeiculo.TrocarHodometro();
    roteiro.esperarFim();
}

TEST_F(TelaDeRevisao, ConsistirExportarEPlanilhaDaLista)
{
    TfDadosColeta janela(contexto);
    janela.abrir(SelecaoResumo::daImportacao(0));
    janela.show();
    Roteiro roteiro;
    roteiro.mensagem(QStringLiteral("Fim da consistência de dados."));
    janela.Consistir();
    roteiro.esperarFim();
    // Record 3 had the colour of a record never checked. Any other colour now shows both that the
    // check ran and that the list was read again.
    EXPECT_NE(cor(janela, 3), QColor(128, 128, 192)) << "checked now";
    EXPECT_NE(valor(QStringLiteral("select count(*) from tbconsistencia where idcoleta = 3")), QStringLiteral("0"));
    // Only listed records are checked. Record 6 is ignored and so not in the list, and its result
    // stays null, which valor() returns as the text NULL.
    EXPECT_EQ(valor(QStringLiteral("select consistenciaok from tbcoleta where idcoleta = 6")), QStringLiteral("NULL")) << "not listed, not checked";

    const QString arquivo = pasta.filePath(QStringLiteral("lista.xlsx"));
    // The hook stands in for the file dialog: it checks the suggested name and answers with a path
    // in the temporary folder.
    janela.escolherArquivoPlanilha = [&](const QString& nome) {
        EXPECT_EQ(nome, nomePadraoDaPlanilha(QDate::currentDate()));
        return arquivo;
    };
    // With false the spreadsheet counts as not opened. The box then has to tell the user where the
    // file is, which is why its text holds more than the fixed message.
    janela.abrirPlanilha = [](const QString&) { return false; };
    roteiro.quando<QMessageBox>([&](QMessageBox* caixa) {
        EXPECT_TRUE(caixa->text().startsWith(MensagemPlanilhaGerada)) << caixa->text().toStdString();
        EXPECT_TRUE(caixa->text().contains(arquivo));
        caixa->accept();
    });
    janela.ExportarExcel();
    roteiro.esperarFim();
    EXPECT_TRUE(QFile::exists(arquivo));

    // The report covers the records on screen, so it has the same nine lines as the list.
    conferirPrevia([&] { janela.VisualizarRelatorio(); }, QStringLiteral("Coletas"), 9);

    // This selection finds no records. The export stops at the message before it gets to any file.
    TfDadosColeta vazia(contexto);
    vazia.abrir(SelecaoResumo::daImportacao(1000));
    vazia.show();
    roteiro.mensagem(QStringLiteral("Não é possível exportar, pois não existem dados!"));
    vazia.ExportarSap();
    roteiro.esperarFim();
}

TEST_F(TelaDeRevisao, GradeAlternativaOrdenaEscolheColunasEGuardaOLayout)
{
    // This setting switches to the alternative grid with its own 19 columns. It is written before
    // the window is created, so that the window starts with that grid.
    contexto.ini.gravarBooleano(QStringLiteral("DADOSCOLETA"), QStringLiteral("AJUSTAVEL"), false);
    {
        // The block ends the life of the first window before the second one is created, so the
        // layout can come back only from the file.
        TfDadosColeta janela(contexto);
        janela.abrir(SelecaoResumo::daImportacao(0));
        janela.show();
        EXPECT_EQ(janela.modelo->columnCount(), 19);
        EXPECT_EQ(janela.modelo->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID da Coleta"));
        janela.grade->sortByColumn(0, Qt::DescendingOrder);
        // The ids are sorted as numbers: as text in descending order, 8 would come before 11.
        EXPECT_EQ(janela.modelo->index(0, 0).data().toString(), QStringLiteral("11"));
        EXPECT_EQ(janela.lista().idcoleta(0), 1) << "the list itself keeps the server's order";

        Roteiro roteiro;
        roteiro.quando<TfEscolheColunas>([&](TfEscolheColunas* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Selecione as colunas"));
            for (int i = 0; i < d->lista->count(); ++i)
                d->lista->item(i)->setCheckState(Qt::Unchecked);
            QTimer::singleShot(0, d, [d] { d->accept(); }); // its refusal is a modal box of its own
        });
        // The refusal of a grid with no visible column leaves the chooser open, so the script
        // meets the same window again after the message.
        roteiro.mensagem(MensagemUmaColunaVisivel);
        roteiro.quando<TfEscolheColunas>([&](TfEscolheColunas* d) {
            // With this box checked each caption also shows the field's real name in brackets, so
            // the text read next depends on it.
            d->ckNomeReal->setChecked(true);
            EXPECT_EQ(d->lista->item(2)->text(), QStringLiteral("Exportado SAP [aprovado]"));
            // Item i of the chooser stands for column i of the grid. Everything is checked except
            // item 2, so column 2 is the only one hidden.
            for (int i = 0; i < d->lista->count(); ++i)
                d->lista->item(i)->setCheckState(i == 2 ? Qt::Unchecked : Qt::Checked);
            d->accept();
        });
        Q_EMIT janela.grade->horizontalHeader()->customContextMenuRequested(QPoint(5, 5));
        roteiro.esperarFim();
        EXPECT_TRUE(janela.grade->isColumnHidden(2));
        // Closing the window writes the layout to grid03.col in the system folder, which is
        // checked next.
        janela.accept();
    }
    ASSERT_TRUE(QFile::exists(contexto.sessao.PastaSistema + QStringLiteral("grid03.col")));
    // The layout is applied while the window is being built: the column is already hidden before
    // any list is opened and before show.
    TfDadosColeta outra(contexto);
    EXPECT_TRUE(outra.grade->isColumnHidden(2)) << "the layout came back";
    EXPECT_FALSE(outra.grade->isColumnHidden(3));
}

TEST_F(TelaDeRevisao, PreviaDaConsistenciaAbreACorrecaoEConsisteDeNovo)
{
    TfConsistencia janela(contexto);
    janela.show();
    // The check covers the chosen date, and the review records include that day, so there are
    // findings to list.
    janela.edData->definirData(QDate(2026, 3, 2));
    Roteiro roteiro;
    roteiro.mensagem(QStringLiteral("Fim da consistência de dados."));
    janela.Consistir();
    roteiro.esperarFim();
    // The steps below use the first item, so the test stops if the check found nothing.
    ASSERT_GT(janela.ListView1->topLevelItemCount(), 0);
    QList<int> editados;
    // The hook replaces the editing window. Returning true means the record was changed, and that
    // makes the window run the check again, hence the second message in the script.
    janela.editarRegistro = [&](int id) {
        editados << id;
        return true;
    };
    // The double-click handler works on the current item, so one has to be set before it is called
    // directly.
    janela.ListView1->setCurrentItem(janela.ListView1->topLevelItem(0));
    roteiro.mensagem(QStringLiteral("Fim da consistência de dados."));
    janela.ListView1DblClick();
    roteiro.esperarFim();
    // The list was filled again by the second check. The hook changed nothing in the database, so
    // the first item is still the same record, with its id in the first column.
    EXPECT_EQ(editados, QList<int>{janela.ListView1->topLevelItem(0)->text(0).toInt()});
}

// Adds nothing to the review fixture: the report windows run on the same records, under a test
// group of their own.
class RelatoriosDeColetaNaTela : public TelaDeRevisao {};

TEST_F(RelatoriosDeColetaNaTela, ColetasRealizadasAbreARevisaoDaColeta)
{
    TfRelColetasRealizadas janela(contexto);
    janela.show();
    // The period opens on yesterday, not on today.
    EXPECT_EQ(janela.edInicio->data(), QDate::currentDate().addDays(-1));
    EXPECT_EQ(janela.grade->rowCount(), 0) << "no collection yesterday or today";
    // Both ends are included: the same day as start and end still gives the collections made at
    // any hour of it.
    janela.edInicio->definirData(QDate(2026, 3, 3));
    janela.edFim->definirData(QDate(2026, 3, 3));
    janela.Visualizar();
    ASSERT_EQ(janela.grade->rowCount(), 4);
    EXPECT_EQ(janela.grade->item(0, 0)->text(), QStringLiteral("03/03/2026 08:00:00"));
    EXPECT_EQ(janela.grade->item(0, 2)->text(), QStringLiteral("COLETOR A"));
    // The collection counts six records, the ignored one among them. Opening it lists five, 1 to
    // 5, because the review leaves out record 6.
    EXPECT_EQ(janela.grade->item(0, 3)->text(), QStringLiteral("6"));
    // The rows use the colours of the review grid: the exported blue for the first collection and
    // white for the second.
    EXPECT_EQ(janela.grade->item(0, 0)->background().color(), QColor(183, 219, 255));
    EXPECT_EQ(janela.grade->item(1, 0)->background().color(), QColor(Qt::white));
    capturarTela(QStringLiteral("relatorio-coletas-realizadas.png"), {&janela});

    EXPECT_EQ(registrosDaRevisaoAberta([&] { janela.AbrirColeta(0); }), (QList<int>{1, 2, 3, 4, 5})) << "that collection, not the ignored record";
}

TEST_F(RelatoriosDeColetaNaTela, ColetasPorPeriodoComOpcaoEFiltros)
{
    TfRelColetasPeriodo janela(contexto);
    janela.show();
    janela.edInicio->definirData(QDate(2026, 3, 2));
    janela.edFim->definirData(QDate(2026, 3, 2));
    capturarTela(QStringLiteral("relatorio-coletas-por-periodo.png"), {&janela});
    // Each call runs the report again with the filters as they stand, and closes the review it
    // opened.
    const auto listar = [&] { return registrosDaRevisaoAberta([&] { janela.Relatorio(); }); };
    janela.opcoes->button(2)->setChecked(true);
    EXPECT_EQ(listar(), QList<int>{6}) << "Registros ignorados";
    janela.opcoes->button(3)->setChecked(true);
    // definir takes the text to show and the key to search by, here V2. Record 6 also belongs to
    // this vehicle, but it is ignored and does not appear under this option.
    janela.filtros[4]->definir(QStringLiteral("CAMINHAO 02"), QStringLiteral("V2"));
    EXPECT_EQ(listar(), (QList<int>{4, 5, 7}));
    // The field gets the focus first, then Delete must drop the hidden key along with the text. If
    // V2 stayed, the next list would still have three records instead of eight.
    janela.filtros[4]->campo->setFocus();
    QTest::keyClick(janela.filtros[4]->campo, Qt::Key_Delete);
    EXPECT_TRUE(janela.filtros[4]->texto().isEmpty());
    EXPECT_EQ(listar().size(), 8) << "the cleared filter adds no condition";
}

TEST_F(RelatoriosDeColetaNaTela, ColetasDoDiaEOcorrenciasMostramAPrevia)
{
    TfRelColetasdodia dia(contexto);
    dia.show();
    dia.edDia->definirData(QDate(2026, 3, 2));
    capturarTela(QStringLiteral("relatorio-coletas-do-dia.png"), {&dia});
    // Two lines are expected although the day has many more records, so a line of this report does
    // not stand for a single record.
    conferirPrevia([&] { dia.Relatorio(); }, QStringLiteral("Coletas do dia"), 2);

    TfRelOcorrencia ocorrencia(contexto);
    ocorrencia.show();
    EXPECT_EQ(ocorrencia.windowTitle(), TituloAplicacao);
    Roteiro roteiro;
    // Without an occurrence the report stops at this message, and the script has no preview to
    // close.
    roteiro.mensagem(QStringLiteral("Selecione uma ocorrência"));
    ocorrencia.Relatorio();
    roteiro.esperarFim();
    // The text is only for display; 3 is the key the report searches by.
    ocorrencia.edOcorrencia->definir(QStringLiteral("CHUVA?"), 3);
    // Only the start is moved back; the end keeps the value the window opened with.
    ocorrencia.edInicio->definirData(QDate(2026, 3, 1));
    capturarTela(QStringLiteral("relatorio-ocorrencias.png"), {&ocorrencia});
    conferirPrevia([&] { ocorrencia.Relatorio(); }, QStringLiteral("Ocorrências"), 1);
}

} // namespace
