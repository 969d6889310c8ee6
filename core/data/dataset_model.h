#pragma once

#include <QAbstractTableModel>

namespace quarvo {

class Dataset;

// A dataset as a table model: one row per row read, plus the new row while
// one is being inserted; one column per field, titled by its label. Only the
// row being edited accepts values, which go to the dataset's edit buffer
// (written by the dataset's post). Grids show it directly; record windows
// bind their fields to it through a widget mapper.
class ModeloDataset : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloDataset(Dataset& dataset, QObject* pai = nullptr);

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& indice, const QVariant& valor, int papel = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;

    // The column of a field (names compared without regard to case), -1 if none.
    int coluna(const QString& campo) const;
    // The row the dataset stands on: the new row while inserting.
    int linhaAtual() const;
    // Reads the dataset again after it opened, moved, posted or cancelled.
    void atualizar();

private:
    bool linhaEmEdicao(int linha) const;

    Dataset& dataset_;
    QStringList campos_;
};

} // namespace quarvo
