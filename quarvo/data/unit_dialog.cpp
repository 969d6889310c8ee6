/*
 * Lets the user pick one company and unit pair from a grid narrowed by a search field. Typing
 * restarts a timer, and its timeout queries again with the text typed so far. preencher fills
 * pares_ and the model in the same order, so a grid row is also an index into pares_; sorting the
 * view alone would break that. confirmar copies the chosen pair and accepts, so escolhido() has a
 * meaningful value only after the dialog was accepted.
 */
#include "quarvo/data/unit_dialog.h"

#include "quarvo/app/context.h"
#include "widgets/button_bar.h"
#include "widgets/messages.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace quarvo {

TfLoginEmpresa::TfLoginEmpresa(Contexto& contexto, QWidget* pai) : T_FPai(contexto.sessao, pai), contexto_(contexto)
{
    definirTitulo(QStringLiteral("Selecione a empresa/unidade"));
    conteudo()->addWidget(new QLabel(QStringLiteral("Digite o nome da empresa ou da unidade:"), this));
    edFiltro = new QLineEdit(this);
    conteudo()->addWidget(edFiltro);
    modelo_ = new QStandardItemModel(0, 2, this);
    modelo_->setHorizontalHeaderLabels({QStringLiteral("Empresa"), QStringLiteral("Unidade")});
    grade = new QTableView(this);
    grade->setModel(modelo_);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setColumnWidth(0, 300);
    grade->setColumnWidth(1, 300);
    grade->verticalHeader()->hide();
    // Up and Down in the search field move through the grid, so Tab and
    // Enter go from the field straight to the buttons.
    grade->setFocusPolicy(Qt::ClickFocus);
    conteudo()->addWidget(grade, 1);
    resize(660, 420);

    barraDeFerramentas()->addAction(actOk());
    barraDeFerramentas()->addAction(actCancelar());
    barraDeFerramentas()->confirmarComEnter(actOk());
    connect(actOk(), &QAction::triggered, this, &TfLoginEmpresa::confirmar);
    connect(actCancelar(), &QAction::triggered, this, &TfLoginEmpresa::reject);
    connect(grade, &QTableView::activated, this, &TfLoginEmpresa::confirmar); // Enter or a double click

    // Runs from creation too, so the list is read again a second after opening.
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &TfLoginEmpresa::recarregar);
    // Starting a running timer begins the wait anew: keys typed at 2.0, 2.4 and 2.8 seconds cause
    // one query, at 3.8.
    connect(edFiltro, &QLineEdit::textChanged, timer_, qOverload<>(&QTimer::start));
    timer_->start();
    edFiltro->installEventFilter(this);

    // The first list is read at once, without waiting for the timer.
    preencher(paresParaEntrar(contexto_.conexao, contexto_.sessao));
}

void TfLoginEmpresa::recarregar()
{
    // A direct call also cancels a pending timeout, which would only repeat the same query.
    timer_->stop();
    preencher(paresParaEntrar(contexto_.conexao, contexto_.sessao, edFiltro->text()));
}

void TfLoginEmpresa::preencher(QList<ParEmpresaUnidade> pares)
{
    pares_ = std::move(pares);
    grade->setUpdatesEnabled(false);
    modelo_->setRowCount(0);
    for (const ParEmpresaUnidade& p : pares_)
        modelo_->appendRow({new QStandardItem(p.nomeEmpresa), new QStandardItem(p.nomeUnidade)});
    // Emptying the model drops the current row, so the first one is selected again and OK works
    // without touching the grid.
    if (!pares_.isEmpty())
        grade->selectRow(0);
    grade->setUpdatesEnabled(true);
}

bool TfLoginEmpresa::eventFilter(QObject* alvo, QEvent* evento)
{
    if (alvo == edFiltro && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Down || tecla == Qt::Key_Up) {
            const int atual = grade->currentIndex().isValid() ? grade->currentIndex().row() : 0;
            // The selection stops at both ends: with three pairs and row 2 current, Down asks for
            // 3 and stays at 2, and Up from row 0 stays at 0.
            const int nova = qBound(0, atual + (tecla == Qt::Key_Down ? 1 : -1), int(pares_.size()) - 1);
            if (!pares_.isEmpty())
                grade->selectRow(nova);
            // The key is consumed here and does not reach the search field.
            return true;
        }
    }
    return T_FPai::eventFilter(alvo, evento);
}

void TfLoginEmpresa::confirmar()
{
    // Without a current row, as when the filter matches nothing, OK does nothing and the dialog
    // stays open.
    const int linha = grade->currentIndex().isValid() ? grade->currentIndex().row() : -1;
    if (linha < 0 || linha >= pares_.size())
        return;
    escolhido_ = pares_[linha];
    accept();
}

void TfLoginEmpresa::reject()
{
    // Escape and the window's close button arrive here too, so answering no keeps the dialog open
    // in those cases as well.
    if (perguntar(this, QStringLiteral("Deseja sair do sistema ?")))
        QDialog::reject();
}

} // namespace quarvo
