/*
 * Builds a query from the request, the typed text, the row limit and the chosen order, and copies
 * its rows into an in-memory model shown in a grid. Typing or changing the limit restarts a timer,
 * while the check box, a new order and PrepararGrade search at once; each path ends in
 * ExecutarPesquisa. Limit and order are read and written through the ini under the table's name.
 * Pesquisar drives it all: PrepararGrade first, then exec, then linhaAtual if the dialog was
 * accepted.
 */
#include "quarvo/app/search_dialog.h"

#include "widgets/field_filters.h"

#include "core/base/errors.h"
#include "quarvo/app/context.h"
#include "widgets/messages.h"
#include "widgets/window_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace quarvo {

// limiteAtual_ reads the member pedido_, not the moved-from argument, and so relies on pedido_
// being declared before it.
TfPesquisa::TfPesquisa(Contexto& contexto, PedidoPesquisa pedido, QWidget* pai)
    : QDialog(pai), contexto_(contexto), pedido_(std::move(pedido)), limiteAtual_(pedido_.limitePadrao)
{
    // One spelling per table for the ini and the query: "Clientes" and "CLIENTES" both become
    // "clientes".
    pedido_.tabela = pedido_.tabela.toLower();
    setWindowTitle(TituloAplicacao);
    resize(772, 526);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(criarCabecalho(this, cabecalho_));
    cabecalho_->setObjectName(QStringLiteral("Label1"));
    cabecalho_->setText(pedido_.cabecalho);

    auto* busca = new QHBoxLayout;
    busca->setContentsMargins(8, 4, 8, 4);
    ckIncremental_ = new QCheckBox(QStringLiteral("&Pesquisa incremental"), this);
    ckIncremental_->setChecked(true);
    ckIncremental_->setToolTip(QStringLiteral("Marque esta opção para buscar os registros que contenham o texto indicado no campo pesquisa"));
    EdtIncremental_ = new QLineEdit(this);
    EdtIncremental_->setObjectName(QStringLiteral("EdtIncremental"));
    emMaiusculas(EdtIncremental_); // as the search box always did
    EdtIncremental_->setToolTip(QStringLiteral("Digite aqui o texto a pesquisar"));
    edLimite_ = new QLineEdit(QStringLiteral("0"), this);
    edLimite_->setObjectName(QStringLiteral("edLimite"));
    edLimite_->setMaxLength(4);
    edLimite_->setMaximumWidth(60);
    // With the maximum length of 4 this allows 0 to 9999, and also an empty box.
    aceitarSomente(edLimite_, QStringLiteral("[0-9]*"));
    edLimite_->setToolTip(QStringLiteral("Este campo limita a quantidade de registros exibidos abaixo"));
    busca->addWidget(ckIncremental_);
    busca->addWidget(EdtIncremental_, 1);
    busca->addWidget(new QLabel(QStringLiteral("Limite"), this));
    busca->addWidget(edLimite_);
    layout->addLayout(busca);

    QyPesquisa_ = new QStandardItemModel(this);
    DBGrid1_ = new QTableView(this);
    DBGrid1_->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1_->setModel(QyPesquisa_);
    DBGrid1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1_->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1_->setToolTip(QStringLiteral("Duplo clique para confirmar a seleção do registro"));
    QFont negrito = DBGrid1_->horizontalHeader()->font();
    negrito.setBold(true);
    DBGrid1_->horizontalHeader()->setFont(negrito);
    layout->addWidget(DBGrid1_, 1);

    auto* rodape = new QHBoxLayout;
    rodape->setContentsMargins(8, 4, 8, 8);
    auto* rotuloChave = new QLabel(QStringLiteral("&Campo chave:"), this);
    ComboBox1_ = new QComboBox(this);
    ComboBox1_->setToolTip(QStringLiteral("Indique neste campo a ordem da pesquisa"));
    rotuloChave->setBuddy(ComboBox1_);
    auto* BtnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    // Keeps Enter elsewhere in the dialog from pressing this button and cancelling the search.
    BtnFechar->setAutoDefault(false);
    BtnFechar->setToolTip(QStringLiteral("Cancelar pesquisa"));
    rodape->addWidget(rotuloChave);
    rodape->addWidget(ComboBox1_, 1);
    rodape->addStretch();
    rodape->addWidget(BtnFechar);
    layout->addLayout(rodape);

    Timer1_ = new QTimer(this);
    Timer1_->setInterval(200);
    Timer1_->setSingleShot(true);
    connect(Timer1_, &QTimer::timeout, this, &TfPesquisa::ExecutarPesquisa);
    // start() on a running timer begins the wait again: changes at 0, 150 and 300 ms give one
    // search, at 500 ms.
    connect(EdtIncremental_, &QLineEdit::textChanged, this, [this] { Timer1_->start(); });
    connect(edLimite_, &QLineEdit::textChanged, this, [this](const QString& texto) {
        gravarLimitePesquisa(contexto_.ini, pedido_.tabela, texto);
        Timer1_->start();
    });
    connect(ckIncremental_, &QCheckBox::clicked, this, [this] {
        EdtIncremental_->setFocus();
        ExecutarPesquisa();
    });
    connect(BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1_, &QTableView::activated, this, [this] { quantidadeDeLinhas() > 0 ? accept() : reject(); });
    connect(DBGrid1_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfPesquisa::ordenarPeloTitulo);
    EdtIncremental_->installEventFilter(this);
}

TfPesquisa::~TfPesquisa() = default;

void TfPesquisa::PrepararGrade()
{
    // Signals are on here, so a text that differs from the one in the box is also written back to
    // the ini and starts the timer.
    edLimite_->setText(lerLimitePesquisa(contexto_.ini, pedido_.tabela, QStringLiteral("100")));
    // On a second call mudarOrdem is already connected. Unblocked, clear() and addItems() would
    // save -1 and then 0 over the remembered order, and search each time.
    ComboBox1_->blockSignals(true);
    ComboBox1_->clear();
    ComboBox1_->addItems(pedido_.titulos);
    const int ordem = lerOrdemPesquisa(contexto_.ini, pedido_.tabela);
    // A remembered order outside the titles falls back to the first: with 3 titles, 2 is kept
    // while 3 or -1 gives 0.
    ComboBox1_->setCurrentIndex(ordem >= 0 && ordem < pedido_.titulos.size() ? ordem : 0);
    ComboBox1_->blockSignals(false);
    // Repeated calls keep a single connection, so one change of order runs one search.
    connect(ComboBox1_, &QComboBox::currentIndexChanged, this, &TfPesquisa::mudarOrdem, Qt::UniqueConnection);
    ExecutarPesquisa();
}

void TfPesquisa::ExecutarPesquisa()
{
    // Drops a pending search, since this one already uses the current text and limit.
    Timer1_->stop();
    limiteAtual_ = proximoLimite(edLimite_->text(), limiteAtual_);
    try {
        const ConsultaPesquisa consulta = montarConsultaPesquisa(pedido_, contexto_.conexao.dialeto(), contexto_.sessao.IdUnidade,
                                                                 EdtIncremental_->text(), limiteAtual_, ComboBox1_->currentIndex());
        ultimoSql_ = consulta.sql;
        QSqlQuery q = contexto_.conexao.executar(consulta.sql, consulta.parametros);
        // Cleared only once the query has run, so an exception from it leaves the previous rows on
        // screen. clear() also removes the headings, which are set again below.
        QyPesquisa_->clear();
        QyPesquisa_->setColumnCount(q.record().count());
        while (q.next()) {
            QList<QStandardItem*> linha;
            for (int i = 0; i < q.record().count(); ++i) {
                auto* item = new QStandardItem(q.value(i).toString());
                // The cell shows text, but the original value is kept beside it for linhaAtual to
                // return with its type.
                item->setData(q.value(i), Qt::UserRole);
                linha.append(item);
            }
            QyPesquisa_->appendRow(linha);
        }
    } catch (const Erro& erro) {
        mostrarErro(this, QStringLiteral("Não foi possível pesquisar."), erro);
        return;
    }
    for (int i = 0; i < QyPesquisa_->columnCount(); ++i) {
        // Columns beyond the titles are hidden, not dropped: with 2 titles and 3 columns, column 2
        // is invisible but linhaAtual can still return it.
        const bool comTitulo = i < pedido_.titulos.size();
        DBGrid1_->setColumnHidden(i, !comTitulo);
        if (comTitulo)
            QyPesquisa_->setHeaderData(i, Qt::Horizontal, pedido_.titulos[i]);
    }
    // A row is selected from the start, so Enter in the search box can confirm the first match
    // directly.
    if (quantidadeDeLinhas() > 0)
        DBGrid1_->selectRow(0);
}

int TfPesquisa::quantidadeDeLinhas() const
{
    return QyPesquisa_->rowCount();
}

// Model columns are taken in the order of pedido_.campos. With 3 fields, slots 0 to 2 are filled
// and 3 to 5 stay invalid; with no current row, those first three hold null strings instead.
std::array<QVariant, 6> TfPesquisa::linhaAtual() const
{
    std::array<QVariant, 6> valores;
    const int linha = DBGrid1_->currentIndex().isValid() ? DBGrid1_->currentIndex().row() : -1;
    for (int i = 0; i < 6 && i < pedido_.campos.size(); ++i)
        valores[i] = linha >= 0 ? QyPesquisa_->data(QyPesquisa_->index(linha, i), Qt::UserRole) : QVariant(QMetaType(QMetaType::QString));
    return valores;
}

void TfPesquisa::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // PrepararGrade has already searched with the box empty when called through Pesquisar. A
    // non-empty starting text changes the box, which starts the timer for the filtered search.
    EdtIncremental_->setText(pedido_.textoInicial.toUpper()); // the box searches in upper case
    EdtIncremental_->setFocus();
    // Blocked because textChanged would write the limit just read back to the ini and start
    // another search.
    edLimite_->blockSignals(true);
    edLimite_->setText(lerLimitePesquisa(contexto_.ini, pedido_.tabela, QStringLiteral("0")));
    edLimite_->blockSignals(false);
}

// Lets the user work the grid without leaving the search box. Enter and Esc are consumed, but the
// arrows return false and still reach the box, so Left and Right move both the text cursor and the
// selected row.
bool TfPesquisa::eventFilter(QObject* alvo, QEvent* evento)
{
    if (alvo == EdtIncremental_ && evento->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(evento)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            accept();
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Left:
            moverLinha(-1);
            return false;
        case Qt::Key_Down:
        case Qt::Key_Right:
            moverLinha(+1);
            return false;
        default:
            break;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

void TfPesquisa::moverLinha(int passo)
{
    // Without a current row, counting starts at row 0. The result is held inside the grid: with 5
    // rows, Down on row 4 gives 5 and stays at 4.
    const int atual = DBGrid1_->currentIndex().isValid() ? DBGrid1_->currentIndex().row() : 0;
    const int nova = qBound(0, atual + passo, quantidadeDeLinhas() - 1);
    if (quantidadeDeLinhas() > 0)
        DBGrid1_->selectRow(nova);
}

void TfPesquisa::mudarOrdem(int indice)
{
    gravarOrdemPesquisa(contexto_.ini, pedido_.tabela, indice);
    ExecutarPesquisa();
}

// Clicking a heading picks the entry with the same title in the key combo box, so both controls
// share one order. Clicking the heading of the current order does nothing, unless another entry
// has the same title.
void TfPesquisa::ordenarPeloTitulo(int coluna)
{
    if (coluna >= pedido_.titulos.size())
        return;
    const QString titulo = pedido_.titulos[coluna];
    for (int i = 0; i < ComboBox1_->count(); ++i)
        if (ComboBox1_->itemText(i) == titulo && i != ComboBox1_->currentIndex()) {
            ComboBox1_->setCurrentIndex(i); // writes the order and runs the search
            return;
        }
}

std::array<QVariant, 6> Pesquisar(Contexto& contexto, const PedidoPesquisa& pedido, QWidget* pai)
{
    TfPesquisa janela(contexto, pedido, pai);
    // Must come before exec(): it fills the order list and runs the first search.
    janela.PrepararGrade();
    // The row is read while the dialog still exists, because the grid and its model are destroyed
    // on return.
    if (janela.exec() == QDialog::Accepted)
        return janela.linhaAtual();
    return {};
}

} // namespace quarvo
