/*
 * Shows a dataset's rows in Qt views and carries edits back. Cell reads go straight through to the
 * dataset; the field names alone are copied here, so atualizar has to follow whatever changes the
 * rows or columns. Edits pass through setData into the dataset, and writing them to the database
 * is left to it.
 */
#include "core/data/dataset_model.h"

#include "core/base/errors.h"
#include "core/data/dataset.h"

namespace quarvo {

ModeloDataset::ModeloDataset(Dataset& dataset, QObject* pai) : QAbstractTableModel(pai), dataset_(dataset)
{
    campos_ = dataset_.campos();
}

void ModeloDataset::atualizar()
{
    // Views drop their indexes and read everything again between these two calls, so the names
    // change inside them, when no view is using an old column number.
    beginResetModel();
    campos_ = dataset_.campos();
    endResetModel();
}

int ModeloDataset::rowCount(const QModelIndex& pai) const
{
    if (pai.isValid())
        return 0;
    // The new row sits after the rows read: with 5 of them the count is 6, and linhaAtual gives 5
    // for it.
    return dataset_.quantidade() + (dataset_.estado() == Dataset::Estado::Inserindo ? 1 : 0);
}

int ModeloDataset::columnCount(const QModelIndex& pai) const
{
    return pai.isValid() ? 0 : int(campos_.size());
}

int ModeloDataset::linhaAtual() const
{
    return dataset_.estado() == Dataset::Estado::Inserindo ? dataset_.quantidade() : dataset_.linhaAtual();
}

bool ModeloDataset::linhaEmEdicao(int linha) const
{
    const Dataset::Estado e = dataset_.estado();
    return (e == Dataset::Estado::Inserindo || e == Dataset::Estado::Editando) && linha == linhaAtual();
}

QVariant ModeloDataset::data(const QModelIndex& indice, int papel) const
{
    if (!indice.isValid() || (papel != Qt::DisplayRole && papel != Qt::EditRole))
        return {};
    return dataset_.valor(indice.row(), indice.column());
}

bool ModeloDataset::setData(const QModelIndex& indice, const QVariant& valor, int papel)
{
    // Refusing other rows matters because definirValor takes no row number: the value would land
    // in the row being edited.
    if (!indice.isValid() || papel != Qt::EditRole || !linhaEmEdicao(indice.row()))
        return false;
    dataset_.definirValor(campos_[indice.column()], valor);
    Q_EMIT dataChanged(indice, indice, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags ModeloDataset::flags(const QModelIndex& indice) const
{
    if (!indice.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (linhaEmEdicao(indice.row()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ModeloDataset::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    if (papel != Qt::DisplayRole)
        return {};
    // Row headings count from 1, while indexes count from 0.
    if (orientacao == Qt::Vertical)
        return secao + 1;
    return secao >= 0 && secao < campos_.size() ? dataset_.rotulo(campos_[secao]) : QVariant();
}

int ModeloDataset::coluna(const QString& campo) const
{
    for (qsizetype i = 0; i < campos_.size(); ++i)
        if (campos_[i].compare(campo, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

} // namespace quarvo
