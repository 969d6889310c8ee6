/*
 * Shows the collected records in a grid and drives the work on them: filtering, editing,
 * inserting, ignoring, checking and exporting. abrir stores the selection, ler turns it into a
 * query and puts the result in modelo, and the other methods read it through lista(). A row of the
 * grid and a row of the list are different numbers, so linhaAtual and irParaLinha translate
 * between them. After a change the data is read again through manterPosicao, which keeps the
 * user's place. When the window closes, done writes the column layout.
 */
#include "quarvo/review/review_window.h"

#include "core/base/errors.h"
#include "core/consistency/consistency_check.h"
#include "core/db/connection.h"
#include "core/report/collection_reports.h"
#include "core/review/record_editing.h"
#include "core/review/summary_list.h"
#include "core/spreadsheet/spreadsheet.h"
#include "quarvo/app/background_run.h"
#include "quarvo/app/context.h"
#include "quarvo/review/column_chooser.h"
#include "quarvo/review/editing_window.h"
#include "quarvo/review/filter_dialog.h"
#include "quarvo/review/summary_model.h"
#include "widgets/button_bar.h"
#include "widgets/enter_as_tab.h"
#include "widgets/grid_selection.h"
#include "widgets/messages.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QUrl>

namespace quarvo {

TfDadosColeta::TfDadosColeta(Contexto& contexto, QWidget* pai) : T_FPai(contexto.sessao, pai), contexto_(contexto)
{
    setObjectName(QStringLiteral("TfDadosColeta"));
    definirTitulo(QStringLiteral("Dados da coleta"));
    // Read before anything else is built: the default columns, the layout file and the behaviour
    // of the grid all depend on it.
    ajustavel_ = contexto_.ini.lerBooleano(QStringLiteral("DADOSCOLETA"), QStringLiteral("AJUSTAVEL"), true);
    // Called before the grid is made because widgets appear in the order they are added, and the
    // filters belong above it.
    montarFiltros();

    modelo = new ModeloResumo(this);
    modelo->definirColunas(lerLayoutGrade(arquivoDeLayout(), ajustavel_ ? colunasPadraoGradeSimples() : colunasPadraoGradeAlternativa()));
    grade = new QTableView(this);
    grade->setObjectName(QStringLiteral("grade"));
    grade->setModel(modelo);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->verticalHeader()->hide();
    // Tab then moves on to the next widget instead of walking through the cells.
    grade->setTabKeyNavigation(false);
    grade->horizontalHeader()->setSectionsMovable(true);
    selecaoMarinho(grade);
    // One line a row in both grids; in the plain one a text longer than its
    // column wraps out of sight and shows whole as a tip.
    grade->verticalHeader()->setDefaultSectionSize(grade->fontMetrics().height() + 6);
    // The adjustable grid wraps its texts and has no sorting. The other one sorts by a click on a
    // heading and offers the column chooser on a right click there.
    if (ajustavel_) {
        grade->setItemDelegate(new DelegadoQuebraLinha(grade));
    } else {
        grade->setSortingEnabled(true);
        // Section -1 stands for no column, so the grid opens without one marked as the sort key.
        grade->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        grade->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grade->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this] { escolherColunas(); });
    }
    // Needs the model in place, since the header has no sections before that. The loop index is
    // the column's position in the model, whatever its place on screen.
    for (int c = 0; c < modelo->columnCount(); ++c) {
        grade->setColumnWidth(c, modelo->colunas()[c].largura);
        grade->setColumnHidden(c, !modelo->colunas()[c].visivel);
    }
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    conteudo()->addWidget(grade, 1);
    connect(grade, &QTableView::doubleClicked, this, [this] { EditarAtual(); });
    // The keyboard's way to the record: Enter or F2 on the list.
    for (const int tecla : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_F2})
        new QShortcut(
            QKeySequence(tecla), grade, this, [this] { EditarAtual(); }, Qt::WidgetShortcut);
    connect(grade, &QWidget::customContextMenuRequested, this, &TfDadosColeta::mostrarMenu);
    // The selection model is created by setModel. Another setModel call on the grid would replace
    // it, and this connection would have to be made again.
    connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { atualizarConstatacoes(); });

    painelConstatacoes = new QWidget(this);
    painelConstatacoes->setObjectName(QStringLiteral("painelConstatacoes"));
    // Without this the widget would not paint its own background, and the red below would not
    // show.
    painelConstatacoes->setAutoFillBackground(true);
    QPalette vermelho = painelConstatacoes->palette();
    vermelho.setColor(QPalette::Window, QColor(220, 40, 40));
    painelConstatacoes->setPalette(vermelho);
    auto* layoutConstatacoes = new QVBoxLayout(painelConstatacoes);
    layoutConstatacoes->setContentsMargins(4, 4, 4, 4);
    auto* tituloConstatacoes = new QLabel(QStringLiteral("Consistência"), painelConstatacoes);
    QPalette branco = tituloConstatacoes->palette();
    branco.setColor(QPalette::WindowText, Qt::white);
    tituloConstatacoes->setPalette(branco);
    QFont negrito = tituloConstatacoes->font();
    negrito.setBold(true);
    tituloConstatacoes->setFont(negrito);
    gradeConstatacoes = new QListWidget(painelConstatacoes);
    // Room for five lines and a small border: with a font 16 pixels high, 5 * 16 + 8 gives 88.
    // More findings scroll.
    gradeConstatacoes->setMaximumHeight(5 * gradeConstatacoes->fontMetrics().height() + 8);
    layoutConstatacoes->addWidget(tituloConstatacoes);
    layoutConstatacoes->addWidget(gradeConstatacoes);
    // atualizarConstatacoes shows it when the current record has findings.
    painelConstatacoes->hide();
    conteudo()->addWidget(painelConstatacoes);

    montarLegenda();
    lbStatus = new QLabel(QStringLiteral("Consistindo dados..."), this);
    lbStatus->setAlignment(Qt::AlignCenter);
    lbStatus->hide();
    conteudo()->addWidget(lbStatus);
    progresso = new QProgressBar(this);
    progresso->hide();
    conteudo()->addWidget(progresso);

    actInserir = new QAction(QStringLiteral("&Inserir"), this);
    actExportaExcel = new QAction(QStringLiteral("&Exportar"), this);
    actRelatorio = new QAction(QStringLiteral("&Relatório"), this);
    actConsistir = new QAction(QStringLiteral("&Consistir"), this);
    // "Exportar SAP" with S as its mnemonic: E belongs to "&Exportar".
    actExporta = new QAction(QStringLiteral("Exportar &SAP"), this);
    actOk()->setText(QStringLiteral("&Fechar"));
    barraDeFerramentas()->addActions({actInserir, actExportaExcel, actRelatorio, actConsistir, actExporta});
    barraDeFerramentas()->addSeparator();
    barraDeFerramentas()->addAction(actOk());
    connect(actInserir, &QAction::triggered, this, &TfDadosColeta::Inserir);
    connect(actExportaExcel, &QAction::triggered, this, &TfDadosColeta::ExportarExcel);
    connect(actRelatorio, &QAction::triggered, this, &TfDadosColeta::VisualizarRelatorio);
    connect(actConsistir, &QAction::triggered, this, &TfDadosColeta::Consistir);
    connect(actExporta, &QAction::triggered, this, &TfDadosColeta::ExportarSap);
    connect(actOk(), &QAction::triggered, this, &QDialog::accept);

    // The file dialog, the opening of the file and the editor are held as functions, so each can
    // be replaced without changing the methods that call them.
    escolherArquivoPlanilha = [this](const QString& nomePadrao) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Salvar planilha"), QDir(QDir::homePath()).filePath(nomePadrao),
                                            QStringLiteral("Pasta de trabalho do Excel (*.xlsx)"));
    };
    abrirPlanilha = [](const QString& caminho) { return QDesktopServices::openUrl(QUrl::fromLocalFile(caminho)); };
    editarRegistro = [this](int idcoleta, bool insercao) { return editarApontamento(contexto_, this, idcoleta, insercao); };

    resize(1200, 680);
    lembrarTamanho(contexto_.ini);
    // The shortcuts for Enter and F2 work only while the grid itself has the focus.
    grade->setFocus();
}

TfDadosColeta::~TfDadosColeta() = default;

void TfDadosColeta::montarFiltros()
{
    auto* cabecalho = new QHBoxLayout;
    lbFiltro = new QLabel(QStringLiteral("Sem filtro ativo"), this);
    btExibirFiltros = new QPushButton(QStringLiteral("Exibir Filtros"), this);
    cabecalho->addWidget(btExibirFiltros);
    cabecalho->addWidget(lbFiltro);
    cabecalho->addStretch();
    conteudo()->addLayout(cabecalho);
    connect(btExibirFiltros, &QPushButton::clicked, this, &TfDadosColeta::AlternarFiltros);

    areaFiltros_ = new QWidget(this);
    areaFiltros_->setObjectName(QStringLiteral("areaFiltros"));
    auto* grelha = new QGridLayout(areaFiltros_);
    grelha->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < QuantidadeDimensoes; ++i) {
        // The loop index is also the dimension's number. It ties together botoesFiltro,
        // memosFiltro and filtros_, so the enum must run from 0 without gaps.
        const auto dimensao = DimensaoFiltro(i);
        auto* celula = new QWidget(areaFiltros_);
        auto* layout = new QGridLayout(celula);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setVerticalSpacing(1);
        layout->addWidget(new QLabel(descricaoDimensao(dimensao).rotulo, celula), 0, 0);
        botoesFiltro[i] = new QToolButton(celula);
        botoesFiltro[i]->setText(QStringLiteral("..."));
        botoesFiltro[i]->setToolTip(descricaoDimensao(dimensao).rotulo);
        layout->addWidget(botoesFiltro[i], 0, 1, Qt::AlignRight);
        memosFiltro[i] = new QPlainTextEdit(celula);
        memosFiltro[i]->setReadOnly(true);
        memosFiltro[i]->setFocusPolicy(Qt::NoFocus);
        memosFiltro[i]->setFixedHeight(3 * memosFiltro[i]->fontMetrics().height());
        layout->addWidget(memosFiltro[i], 1, 0, 1, 2);
        // Six cells a row: dimension 7 lands in row 1, column 1. The id search below takes row 2,
        // which leaves room for twelve dimensions.
        grelha->addWidget(celula, i / 6, i % 6);
        connect(botoesFiltro[i], &QToolButton::clicked, this, [this, dimensao] { EscolherFiltro(dimensao); });
    }
    auto* pesquisa = new QHBoxLayout;
    auto* rotulo = new QLabel(QStringLiteral("ID da coleta:"), areaFiltros_);
    edPesquisa = new QLineEdit(areaFiltros_);
    marcarComoBusca(edPesquisa);
    edPesquisa->setObjectName(QStringLiteral("edPesquisa"));
    edPesquisa->setMaximumWidth(120);
    rotulo->setBuddy(edPesquisa);
    pesquisa->addWidget(rotulo);
    pesquisa->addWidget(edPesquisa);
    pesquisa->addStretch();
    grelha->addLayout(pesquisa, 2, 0, 1, 6);
    connect(edPesquisa, &QLineEdit::textChanged, this, [this](const QString& texto) {
        // localizar answers with a row of the list, and irParaLinha finds it in the grid. A
        // negative answer leaves the current row alone while the user types on.
        const int linha = lista().localizar(texto);
        if (linha >= 0)
            irParaLinha(linha);
    });
    areaFiltros_->hide();
    conteudo()->addWidget(areaFiltros_);
}

void TfDadosColeta::montarLegenda()
{
    auto* legenda = new QHBoxLayout;
    const std::pair<EstadoRegistro, const char*> itens[] = {{EstadoRegistro::Inconsistente, "Inconsistente"},
                                                            {EstadoRegistro::NaoVerificado, "Consistência OK"},
                                                            {EstadoRegistro::Exportado, "Aprovado/Exportado"},
                                                            {EstadoRegistro::ReprovadoSap, "Reprovado pelo SAP"}};
    for (const auto& [estado, texto] : itens) {
        auto* amostra = new QLabel(this);
        amostra->setFixedSize(16, 16);
        // As with the findings panel, the colour set in the palette is painted only with this on.
        amostra->setAutoFillBackground(true);
        amostra->setFrameShape(QFrame::Box);
        QPalette p = amostra->palette();
        p.setColor(QPalette::Window, corDoEstado(estado));
        amostra->setPalette(p);
        legenda->addWidget(amostra);
        // The texts are plain char literals with accents, so they are decoded as UTF-8 explicitly.
        legenda->addWidget(new QLabel(QString::fromUtf8(texto), this));
        legenda->addSpacing(16);
    }
    legenda->addStretch();
    conteudo()->addLayout(legenda);
}

void TfDadosColeta::abrir(const SelecaoResumo& selecao, const QDate& primeiroDia, const QDate& diaFinal)
{
    // Must come before ler, which builds its query from selecao_.
    selecao_ = selecao;
    ler();
    // A day that was not given is taken from the records just read, so this has to follow ler.
    // EscolherFiltro later uses both days to build its selection.
    primeiroDia_ = primeiroDia.isValid() ? primeiroDia : lista().primeiroDia();
    diaFinal_ = diaFinal.isValid() ? diaFinal : lista().diaFinal();
    // With no first day from either source, the period becomes today alone.
    if (!primeiroDia_.isValid())
        primeiroDia_ = diaFinal_ = QDate::currentDate();
}

const ListaResumo& TfDadosColeta::lista() const
{
    return modelo->lista();
}

void TfDadosColeta::ler()
{
    const ConsultaResumo consulta = montarConsultaResumo(selecao_, contexto_.conexao.dialeto(), contexto_.sessao.IdUnidade);
    // If the read throws, definirLista is not reached and the grid keeps the previous list.
    modelo->definirLista(lerResumo(contexto_.conexao, consulta));
    if (!lista().vazia())
        irParaLinha(0);
    // Moving the current row already triggers this through the signal, but an empty list moves
    // nothing and would leave the old findings on screen.
    atualizarConstatacoes();
}

// Gives a row of the list, or -1 when the grid has no current cell. Callers test for the negative
// before using it.
int TfDadosColeta::linhaAtual() const
{
    const QModelIndex atual = grade->currentIndex();
    return atual.isValid() ? modelo->linhaDaLista(atual.row()) : -1;
}

void TfDadosColeta::irParaLinha(int linhaDaLista)
{
    // Negative when the record has no row in the grid; the current row then stays.
    const int linha = modelo->linhaDaGrade(linhaDaLista);
    if (linha < 0)
        return;
    int coluna = 0;
    // The current cell has to be in a visible column to be scrolled to. With columns 0 and 1
    // hidden this stops at 2; it goes no further than the last column even if that one is hidden.
    while (coluna < modelo->columnCount() - 1 && grade->isColumnHidden(coluna))
        ++coluna;
    grade->setCurrentIndex(modelo->index(linha, coluna));
    grade->scrollTo(modelo->index(linha, coluna));
}

void TfDadosColeta::reconsultar()
{
    manterPosicao([this] { ler(); });
}

// Only what the correction can have changed is read: the record, and the
// records whose shift start it is.
void TfDadosColeta::reconsultarRegistro(int idcoleta)
{
    manterPosicao([&] {
        // The id is set on a copy. Put into selecao_ itself, it would narrow every later full read
        // to this record.
        SelecaoResumo corrigido = selecao_;
        corrigido.registroCorrigido = idcoleta;
        const ConsultaResumo consulta = montarConsultaResumo(corrigido, contexto_.conexao.dialeto(), contexto_.sessao.IdUnidade);
        modelo->atualizar(idcoleta, lerResumo(contexto_.conexao, consulta));
    });
}

// Runs a read and puts the user back in the same place. The place is a grid row and a scroll
// position, not a record id: when the current record drops out, the one that moves into its row
// becomes current. An exception from the read passes through to the caller.
void TfDadosColeta::manterPosicao(const std::function<void()>& releitura)
{
    const QModelIndex atual = grade->currentIndex();
    const int linha = atual.isValid() ? atual.row() : 0;
    const int topo = grade->verticalScrollBar()->value();
    releitura();
    if (lista().vazia())
        return;
    // Keeps the row inside the new list. If the current row is 9 of ten rows and one record
    // leaves, rowCount() - 1 is 8 and the new last row is taken. The empty list has already
    // returned, so this is not negative.
    const int nova = std::min(linha, modelo->rowCount() - 1);
    // With no current cell before, column() is -1 and column 0 is used.
    grade->setCurrentIndex(modelo->index(nova, std::max(atual.column(), 0)));
    // Comes after setCurrentIndex because that may scroll the grid by itself.
    grade->verticalScrollBar()->setValue(topo);
    // The row number can be the same as before while the record or its findings have changed, so
    // the panel is filled again here.
    atualizarConstatacoes();
}

void TfDadosColeta::atualizarConstatacoes()
{
    const int linha = linhaAtual();
    QStringList textos;
    // The count came with the list, so moving over records without findings costs no query.
    if (linha >= 0 && lista().qtdeInconsistencias(linha) > 0) {
        try {
            textos = constatacoesDoRegistro(contexto_.conexao, lista().idcoleta(linha));
        } catch (const Erro& erro) {
            // A failed read is shown in the panel as if it were a finding; a message box here
            // would interrupt the user on moving from row to row.
            textos << erro.mensagem();
        }
    }
    gradeConstatacoes->clear();
    gradeConstatacoes->addItems(textos);
    painelConstatacoes->setVisible(!textos.isEmpty());
}

void TfDadosColeta::AlternarFiltros()
{
    const bool mostrar = !areaFiltros_->isVisible();
    areaFiltros_->setVisible(mostrar);
    if (mostrar) {
        btExibirFiltros->setText(QStringLiteral("Ocultar"));
        lbFiltro->hide();
        return;
    }
    btExibirFiltros->setText(QStringLiteral("Exibir"));
    QStringList nomes;
    // A dimension counts as active when it has at least one key. Two active ones read as
    // "Filtrando: " and both names with a comma between them.
    for (int i = 0; i < QuantidadeDimensoes; ++i)
        if (!filtros_[i].isEmpty())
            nomes << descricaoDimensao(DimensaoFiltro(i)).nomeNoResumo;
    lbFiltro->setText(nomes.isEmpty() ? QStringLiteral("Sem filtro selecionado") : QStringLiteral("Filtrando: ") + nomes.join(QLatin1Char(',')));
    lbFiltro->show();
}

void TfDadosColeta::EscolherFiltro(DimensaoFiltro dimensao)
{
    TfFiltra dialogo(contexto_, dimensao, this);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    const int i = int(dimensao);
    memosFiltro[i]->setPlainText(dialogo.textosMarcados().join(QLatin1Char('\n')));
    // The dialog opens with nothing marked, so accepting it without marks gives an empty list,
    // which removes the filter of this dimension.
    const QVariantList chaves = dialogo.chavesMarcadas();
    // The same keys in the same order would give the same selection, so nothing is read again.
    if (chaves == filtros_[i])
        return;
    filtros_[i] = chaves;
    // Built anew from the period and the filters of all dimensions. It replaces the selection the
    // window was opened with and does not narrow it further.
    selecao_ = SelecaoResumo::filtrada(primeiroDia_, diaFinal_, filtros_);
    try {
        ler();
    } catch (const Erro& erro) {
        mostrarErro(this, QStringLiteral("Não foi possível filtrar os dados."), erro);
    }
}

void TfDadosColeta::Consistir()
{
    // The ids of all listed records, not just the current one, are collected before the run, so
    // the work needs nothing from the model.
    QList<int> ids;
    for (int i = 0; i < lista().quantidade(); ++i)
        ids << lista().idcoleta(i);
    lbStatus->show();
    progresso->show();
    // Holds back the grid's painting during the run. The line that turns it on again stands after
    // the catch, so that both success and failure reach it.
    grade->setUpdatesEnabled(false);
    try {
        ProgressoNaBarra barra(progresso, QStringLiteral("Consistindo %1 apontamento(s)...").arg(ids.size()));
        // Uses the connection it is handed instead of contexto_.conexao, and reports each step
        // through the tracker of barra.
        executarForaDaTela(contexto_.conexao, [&](Conexao& conexao) { ConsistirRegistros(conexao, contexto_.sessao, ids, barra.acompanhamento()); });
        barra.concluir();
        mostrarConfirmacao(this, QStringLiteral("Fim da consistência de dados."));
    } catch (const Erro& erro) {
        mostrarErro(this, QStringLiteral("Não foi possível consistir os registros."), erro);
    }
    grade->setUpdatesEnabled(true);
    lbStatus->hide();
    progresso->hide();
    try {
        // Done after a failed run too, so the grid shows whatever state the records were left in.
        reconsultar();
    } catch (const Erro& erro) {
        mostrarErro(this, QStringLiteral("Não foi possível ler os dados novamente."), erro);
    }
}

void TfDadosColeta::EditarAtual()
{
    const int linha = linhaAtual();
    // An id below 1 marks a row with no record to open.
    if (linha < 0 || lista().idcoleta(linha) < 1)
        return;
    // Asked before the editor opens, with the two status texts of the row as last read; a record
    // that may not be edited gets the message instead.
    if (!podeEditar(lista().texto(linha, QStringLiteral("aprovado")), lista().texto(linha, QStringLiteral("statussap")))) {
        informar(this, MensagemJaExportado);
        return;
    }
    // The id is taken before the editor opens and reused after it, because a row number may point
    // to another record once the list changes. Only this record and those that depend on it are
    // read again.
    if (const int idcoleta = lista().idcoleta(linha); editarRegistro(idcoleta, false))
        reconsultarRegistro(idcoleta);
}

void TfDadosColeta::Inserir()
{
    // The id 0 is a filler, as editarApontamento does not use it for an insert. The whole list is
    // read again, since a new record has no row to update yet.
    if (editarRegistro(0, true))
        reconsultar();
}

void TfDadosColeta::mostrarMenu(const QPoint& onde)
{
    // The menu acts on the current row; onde decides only where it opens.
    const int linha = linhaAtual();
    if (linha < 0 || lista().idcoleta(linha) < 1)
        return;
    QMenu menu(this);
    menu.addAction(QStringLiteral("Ignorar apontamento"), this, &TfDadosColeta::IgnorarAtual);
    // For a scrolling view the signal gives the point relative to the viewport. Mapping from the
    // grid would shift the menu by the height of the heading.
    menu.exec(grade->viewport()->mapToGlobal(onde));
}

void TfDadosColeta::IgnorarAtual()
{
    const int linha = linhaAtual();
    // The question stands last in the condition, so it is asked only when there is a record to
    // ignore.
    if (linha < 0 || lista().idcoleta(linha) < 1 || !perguntar(this, PerguntaIgnorar))
        return;
    try {
        ignorarApontamento(contexto_.conexao, contexto_.sessao, lista().idcoleta(linha));
        reconsultar();
    } catch (const Erro& erro) {
        mostrarErro(this, QStringLiteral("Não foi possível ignorar o apontamento."), erro);
        return;
    }
    // Reached only when both the change and the new read went through.
    informar(this, MensagemIgnorado);
}

void TfDadosColeta::ExportarExcel()
{
    const QString caminho = escolherArquivoPlanilha(nomePadraoDaPlanilha(QDate::currentDate()));
    // An empty path means the user cancelled the file dialog.
    if (caminho.isEmpty())
        return;
    try {
        // Gets the list and not the grid, so columns hidden on screen play no part in the call.
        gravarPlanilhaColetas(lista(), caminho);
    } catch (const Erro& erro) {
        mostrarErro(this, erro.mensagem());
        return;
    }
    // The spreadsheet is already written at this point. If no program opens it, the message adds
    // where it is.
    if (abrirPlanilha(caminho))
        informar(this, MensagemPlanilhaGerada);
    else
        informar(this,
                 MensagemPlanilhaGerada + QStringLiteral("\nNenhum programa abriu a planilha; ela está em ") + QDir::toNativeSeparators(caminho));
}

void TfDadosColeta::VisualizarRelatorio()
{
    // The preview is a function that the application may leave unset; the command then does
    // nothing.
    if (contexto_.aberturas.previa)
        contexto_.aberturas.previa(this, relatorioListaColetas(lista(), contexto_.sessao.VersaoPrograma));
}

void TfDadosColeta::ExportarSap()
{
    QList<std::pair<int, QDateTime>> registros;
    // Pairs each record's id with its date/time, in list order and for the whole list.
    for (int i = 0; i < lista().quantidade(); ++i)
        registros.append({lista().idcoleta(i), lista().datahora(i)});
    if (!contexto_.aberturas.exportacaoSap)
        return;
    contexto_.aberturas.exportacaoSap(this, registros);
    // An empty list is still passed to the export, but with no records in it there is nothing to
    // read again afterwards.
    if (registros.isEmpty())
        return;
    try {
        reconsultar();
    } catch (const Erro& erro) {
        mostrarErro(this, QStringLiteral("Não foi possível ler os dados novamente."), erro);
    }
}

void TfDadosColeta::escolherColunas()
{
    QList<ColunaGrade> atuais = modelo->colunas();
    // The grid holds the present visibility, while the model's columns still carry the values they
    // were loaded with. Without this the dialog would start from the old state.
    for (int c = 0; c < atuais.size(); ++c)
        atuais[c].visivel = !grade->isColumnHidden(c);
    TfEscolheColunas dialogo(atuais, this);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    const QList<ColunaGrade> escolhidas = dialogo.colunas();
    // Matched by position, so the dialog must return the columns in the order it received them.
    for (int c = 0; c < escolhidas.size(); ++c)
        grade->setColumnHidden(c, !escolhidas[c].visivel);
}

// Each mode has its own file, so saving the layout of one does not overwrite the other. The name
// is joined on without a separator, so PastaSistema has to end in one.
QString TfDadosColeta::arquivoDeLayout() const
{
    return contexto_.sessao.PastaSistema + (ajustavel_ ? QStringLiteral("grid02.col") : QStringLiteral("grid03.col"));
}

void TfDadosColeta::gravarLayout()
{
    QList<ColunaGrade> colunas;
    const QHeaderView* cabecalho = grade->horizontalHeader();
    // Walks the columns as they stand on screen, so the file keeps the order the user dragged them
    // into. If model column 3 was moved to the front, visual 0 gives logica 3 and it is written
    // first.
    for (int visual = 0; visual < cabecalho->count(); ++visual) {
        const int logica = cabecalho->logicalIndex(visual);
        ColunaGrade c = modelo->colunas()[logica];
        c.visivel = !grade->isColumnHidden(logica);
        // Qt reports width 0 for a hidden column. Keeping the loaded width lets the column come
        // back at its old size when it is shown again.
        if (c.visivel)
            c.largura = grade->columnWidth(logica);
        colunas.append(c);
    }
    gravarLayoutGrade(arquivoDeLayout(), colunas);
}

// QDialog's accept and reject both end here, so the layout is written whether the window is closed
// with the button or with Esc.
void TfDadosColeta::done(int resultado)
{
    gravarLayout();
    T_FPai::done(resultado);
}

// Reads the data before the window is shown. If that fails, exec is not called, so done does not
// run and the layout file stays as it was.
void abrirRevisao(Contexto& contexto, QWidget* pai, const SelecaoResumo& selecao, const QDate& primeiroDia, const QDate& diaFinal)
{
    TfDadosColeta revisao(contexto, pai);
    try {
        revisao.abrir(selecao, primeiroDia, diaFinal);
    } catch (const Erro& erro) {
        mostrarErro(pai, QStringLiteral("Não foi possível ler os dados da coleta."), erro);
        return;
    }
    revisao.exec();
}

} // namespace quarvo
