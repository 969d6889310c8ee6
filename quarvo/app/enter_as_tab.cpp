/*
 * Moves the focus on when Enter is pressed in an input field, then lets the key go on to that
 * field, or clicks the next control if it is a button marked for it.
 */
#include "quarvo/app/enter_as_tab.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace quarvo {

bool EnterComoTab::eventFilter(QObject* alvo, QEvent* evento)
{
    if (evento->type() != QEvent::KeyPress)
        return false;
    const auto* tecla = static_cast<QKeyEvent*>(evento);
    if (tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter)
        return false;
    auto* campo = qobject_cast<QWidget*>(alvo);
    // An ignored key is offered to the parents too; acting for the focused widget alone avoids
    // moving twice.
    if (!campo || campo != QApplication::focusWidget())
        return false;
    const bool entrada = qobject_cast<QLineEdit*>(campo) || qobject_cast<QAbstractSpinBox*>(campo)
        || qobject_cast<QComboBox*>(campo) || qobject_cast<QCheckBox*>(campo);
    if (!entrada)
        return false;
    // The field may act on Enter itself (a login confirms); the focus moves first.
    QWidget* proximo = campo->nextInFocusChain();
    // The focus chain is a ring, so coming back to campo means no other control can take the
    // focus.
    while (proximo && proximo != campo && !(proximo->isEnabled() && proximo->isVisible() && (proximo->focusPolicy() & Qt::TabFocus)))
        proximo = proximo->nextInFocusChain();
    if (!proximo || proximo == campo)
        return false;
    proximo->setFocus(Qt::TabFocusReason);
    if (auto* botao = qobject_cast<QAbstractButton*>(proximo); botao && botao->property(PropriedadeConfirmaComEnter).toBool()) {
        botao->click();
        // Swallows the key, so the field does not act on the same Enter as well.
        return true;
    }
    return false;
}

} // namespace quarvo
