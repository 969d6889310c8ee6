/*
 * Provides the read-only list used under a main record, the box that puts buttons beside it, and
 * the error handling for operations on it. Each row carries its key in the first cell's UserRole
 * data, so callers work with keys instead of row numbers. preencher rebuilds the rows and selects
 * the first one; a caller that wants another row selected calls selecionarChave afterwards.
 */
#include "quarvo/terminal/detail_grid.h"

#include "core/base/errors.h"
#include "widgets/messages.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>

namespace quarvo {

GradeDetalhe::GradeDetalhe(const QStringList& titulos, QWidget* pai) : QTableView(pai), modelo_(new QStandardItemModel(0, int(titulos.size()), this))
{
    modelo_->setHorizontalHeaderLabels(titulos);
    setModel(modelo_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid for the next control instead of walking through its cells.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(true);
    QPalette cores = palette();
    cores.setColor(QPalette::Highlight, QColor(0, 0, 255));
    cores.setColor(QPalette::HighlightedText, Qt::white);
    cores.setColor(QPalette::Text, Qt::black);
    setPalette(cores);
}

void GradeDetalhe::preencher(const QList<QStringList>& linhas, const QList<QVariant>& chaves)
{
    // Removing the rows keeps the column headings, which clearing the model would drop.
    modelo_->removeRows(0, modelo_->rowCount());
    for (qsizetype r = 0; r < linhas.size(); ++r) {
        QList<QStandardItem*> celulas;
        for (const QString& texto : linhas[r]) {
            auto* celula = new QStandardItem(texto);
            // Record numbers count from 1: the first row is odd.
            celula->setBackground(r % 2 == 0 ? QColor(183, 219, 255) : QColor(Qt::white));
            celula->setForeground(Qt::black);
            // The cell is not in celulas yet, so the size is its own column index: 0 for the first
            // text, 1 for the second. The default of -1 matches no column. The font is set while
            // rows are built, so usarFonteFixa must be called before preencher.
            if (celulas.size() == colunaFixa_)
                celula->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            celulas.append(celula);
        }
        // Each row needs at least one text, as first() requires a non-empty list. A missing key
        // becomes an invalid QVariant.
        celulas.first()->setData(chaves.value(r), Qt::UserRole);
        modelo_->appendRow(celulas);
    }
    if (modelo_->rowCount() > 0)
        selectRow(0);
}

QVariant GradeDetalhe::chaveAtual() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? modelo_->item(i.row(), 0)->data(Qt::UserRole) : QVariant();
}

void GradeDetalhe::selecionarChave(const QVariant& chave)
{
    // Stops at the first equal key; with no match the current selection stays.
    for (int r = 0; r < modelo_->rowCount(); ++r)
        if (modelo_->item(r, 0)->data(Qt::UserRole) == chave) {
            selectRow(r);
            return;
        }
}

int GradeDetalhe::linhas() const
{
    return modelo_->rowCount();
}

CaixaDeDetalhe criarCaixaDeDetalhe(QWidget* pai, const QString& titulo, const QStringList& colunas, const QStringList& botoes)
{
    CaixaDeDetalhe d;
    d.caixa = new QGroupBox(titulo, pai);
    auto* linha = new QHBoxLayout(d.caixa);
    d.grade = new GradeDetalhe(colunas, d.caixa);
    linha->addWidget(d.grade, 1);
    auto* pilha = new QVBoxLayout;
    for (const QString& legenda : botoes) {
        auto* botao = new QPushButton(legenda, d.caixa);
        // "A&diciona" gives the name "btAdiciona". The caption is copied first because remove
        // changes the string in place.
        botao->setObjectName(QStringLiteral("bt") + QString(legenda).remove(QLatin1Char('&')));
        pilha->addWidget(botao);
        d.botoes.append(botao);
    }
    pilha->addStretch();
    linha->addLayout(pilha);
    return d;
}

bool executarOperacao(QWidget* pai, const QString& prefixoDoErro, const std::function<void()>& operacao)
{
    // Exceptions other than Recusa and Erro pass through to the caller. Both handled kinds end in
    // false, with the message already shown.
    try {
        operacao();
        return true;
    } catch (const Recusa& recusa) {
        informar(pai, recusa.mensagem());
    } catch (const Erro& erro) {
        mostrarErro(pai, prefixoDoErro + QLatin1Char('\n') + erro.mensagem());
    }
    return false;
}

} // namespace quarvo
