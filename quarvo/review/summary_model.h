#pragma once

#include "core/review/grid_layout.h"
#include "core/review/summary_list.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStyledItemDelegate>

#include <vector>

namespace quarvo {

// The colours of the review list and its legend.
QColor corDoEstado(EstadoRegistro estado);

// The review list as a table: the grid's columns over the rows read, each
// row coloured by its record's state. Sorting reorders a view of the rows;
// the list itself keeps the server's order.
class ModeloResumo : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloResumo(QObject* pai = nullptr);

    void definirLista(ListaResumo lista);
    // A correction of idcoleta read again (ListaResumo::atualizar); a sorted
    // grid keeps its order, the rows read again where they were.
    void atualizar(int idcoleta, const ListaResumo& lido);
    const ListaResumo& lista() const { return lista_; }
    void definirColunas(const QList<ColunaGrade>& colunas);
    const QList<ColunaGrade>& colunas() const { return colunas_; }

    // The list row shown at a grid row, and back.
    int linhaDaLista(int linhaDaGrade) const;
    int linhaDaGrade(int linhaDaLista) const;

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
    void sort(int coluna, Qt::SortOrder ordem = Qt::AscendingOrder) override;

private:
    ListaResumo lista_;
    QList<ColunaGrade> colunas_;
    QList<int> indices_;
    std::vector<int> ordem_;
    bool ordenada_ = false;
};

// The plain grid's cells: the text word-wrapped, two pixels in from the
// top left corner, black, or white on the selected row.
class DelegadoQuebraLinha : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* pintor, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override;
};

} // namespace quarvo
