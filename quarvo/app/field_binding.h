#pragma once

#include <QStyledItemDelegate>

class QWidget;

namespace quarvo {

// How a record window's fields show and store dataset values: line edits
// and memos as text (empty is NULL), combo boxes by the item whose data is
// the stored value (a lookup list), date/time edits, check boxes as "S"/"N",
// spin boxes as numbers.
class DelegadoDeCampos : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setEditorData(QWidget* campo, const QModelIndex& indice) const override;
    void setModelData(QWidget* campo, QAbstractItemModel* modelo, const QModelIndex& indice) const override;
};

// Empties a bound field, as when there is no record to show.
void mostrarSemRegistro(QWidget* campo);

// Whether a bound field accepts typing: read-only boxes where the widget has
// that state, disabled otherwise.
void permitirEdicao(QWidget* campo, bool editavel);

} // namespace quarvo
