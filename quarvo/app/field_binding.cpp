/*
 * Carries values between dataset and widgets, choosing the conversion by the widget's class.
 * mostrarValor and setModelData are two halves of one mapping and must change together: what one
 * shows for NULL, the other has to read back. Widgets of other kinds fall to QStyledItemDelegate.
 */
#include "quarvo/app/field_binding.h"

#include "core/masterdata/registration_forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace quarvo {

namespace {

// An empty text and NULL look the same in a field, so both are stored as NULL.
QVariant textoOuNulo(const QString& texto)
{
    return texto.isEmpty() ? QVariant() : QVariant(texto);
}

// A lookup item matches a stored value of another type with the same text (1 and "1").
int itemDoValor(const QComboBox* combo, const QVariant& valor)
{
    // A null value would otherwise match an item whose data is empty text.
    if (valor.isNull())
        return -1;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i).toString() == valor.toString())
            return i;
    return -1;
}

// false for a widget of no known kind.
bool mostrarValor(QWidget* campo, const QVariant& valor)
{
    // A null date shows as the field's minimum, which setModelData turns back into NULL. Check
    // boxes and spin boxes have no such state: NULL shows as unchecked, or as 0 within the spin
    // box's range, and is stored as "N" or that number.
    if (auto* e = qobject_cast<QLineEdit*>(campo))
        e->setText(valor.isNull() ? QString() : e->property("aparar").toBool() ? valor.toString().trimmed() : valor.toString());
    else if (auto* m = qobject_cast<QPlainTextEdit*>(campo))
        m->setPlainText(valor.toString());
    else if (auto* c = qobject_cast<QComboBox*>(campo))
        c->setCurrentIndex(itemDoValor(c, valor));
    else if (auto* d = qobject_cast<QDateTimeEdit*>(campo))
        d->setDateTime(valor.isNull() ? d->minimumDateTime() : valor.toDateTime());
    else if (auto* k = qobject_cast<QCheckBox*>(campo))
        k->setChecked(valor.toString() == QLatin1String("S"));
    else if (auto* s = qobject_cast<QSpinBox*>(campo))
        s->setValue(valor.toInt());
    else
        return false;
    return true;
}

} // namespace

void DelegadoDeCampos::setEditorData(QWidget* campo, const QModelIndex& indice) const
{
    if (!mostrarValor(campo, indice.data(Qt::EditRole)))
        QStyledItemDelegate::setEditorData(campo, indice);
}

// Goes through the same mapping as a NULL value, so a combo box ends with no item selected.
void mostrarSemRegistro(QWidget* campo)
{
    mostrarValor(campo, QVariant());
}

void DelegadoDeCampos::setModelData(QWidget* campo, QAbstractItemModel* modelo, const QModelIndex& indice) const
{
    QVariant valor;
    // Fields with the semPontuacao property are stored without the punctuation of their input
    // mask.
    if (auto* e = qobject_cast<QLineEdit*>(campo))
        valor = textoOuNulo(e->property("semPontuacao").toBool() ? semPontuacao(e->text(), e->inputMask()) : e->text());
    else if (auto* m = qobject_cast<QPlainTextEdit*>(campo))
        valor = textoOuNulo(m->toPlainText());
    else if (auto* c = qobject_cast<QComboBox*>(campo))
        valor = c->currentIndex() < 0 ? QVariant() : c->currentData();
    else if (auto* d = qobject_cast<QDateTimeEdit*>(campo))
        valor = d->dateTime() == d->minimumDateTime() ? QVariant() : QVariant(d->dateTime());
    else if (auto* k = qobject_cast<QCheckBox*>(campo))
        valor = k->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    else if (auto* s = qobject_cast<QSpinBox*>(campo))
        valor = s->value();
    else
        return QStyledItemDelegate::setModelData(campo, modelo, indice);
    modelo->setData(indice, valor, Qt::EditRole);
}

void permitirEdicao(QWidget* campo, bool editavel)
{
    // QAbstractSpinBox covers date/time edits and spin boxes together. Combo and check boxes have
    // no read-only state and are disabled.
    if (auto* e = qobject_cast<QLineEdit*>(campo))
        e->setReadOnly(!editavel);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(campo))
        m->setReadOnly(!editavel);
    else if (auto* a = qobject_cast<QAbstractSpinBox*>(campo))
        a->setReadOnly(!editavel);
    else
        campo->setEnabled(editavel);
}

} // namespace quarvo
