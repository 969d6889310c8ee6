/*
 * Watches key presses and turns Enter into a focus move or a button press, according to the
 * control that has the focus. The filter first lets through what it does not handle, then stops
 * keys climbing to parent widgets, then deals with buttons and last with input fields. Its return
 * value decides whether the control still receives the key.
 */
#include "widgets/enter_as_tab.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace quarvo {

namespace {

constexpr char PropriedadeBusca[] = "buscaComEnter";

bool eEntrada(QWidget* campo)
{
    return qobject_cast<QLineEdit*>(campo) || qobject_cast<QAbstractSpinBox*>(campo) || qobject_cast<QComboBox*>(campo)
        || qobject_cast<QCheckBox*>(campo) || qobject_cast<QRadioButton*>(campo);
}

QWidget* proximoNoFoco(QWidget* campo)
{
    QWidget* proximo = campo->nextInFocusChain();
    // Skips disabled, hidden and click-only controls, such as a tool button with Qt::ClickFocus.
    // The chain is circular, so coming back to campo means there is no other stop.
    while (proximo && proximo != campo && !(proximo->isEnabled() && proximo->isVisible() && (proximo->focusPolicy() & Qt::TabFocus)))
        proximo = proximo->nextInFocusChain();
    return proximo == campo ? nullptr : proximo;
}

} // namespace

void marcarComoBusca(QLineEdit* campo)
{
    campo->setProperty(PropriedadeBusca, true);
}

bool EnterComoTab::eventFilter(QObject* alvo, QEvent* evento)
{
    if (evento->type() != QEvent::KeyPress)
        return false;
    const auto* tecla = static_cast<QKeyEvent*>(evento);
    if (tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter)
        return false;
    auto* widget = qobject_cast<QWidget*>(alvo);
    QWidget* foco = QApplication::focusWidget();
    // Qt's file dialog opens the typed name with Enter.
    if (!widget || !foco || qobject_cast<QFileDialog*>(widget->window()))
        return false;
    if (widget != foco)
        return widget->isAncestorOf(foco); // going up to the window: dropped
    if (qobject_cast<QPushButton*>(foco) || qobject_cast<QToolButton*>(foco)) {
        auto* botao = static_cast<QAbstractButton*>(foco);
        botao->click();
        // Consumed, so the button does not handle the same key again after its click.
        return true;
    }
    if (!eEntrada(foco) || foco->property(PropriedadeBusca).toBool())
        return false;
    QWidget* proximo = proximoNoFoco(foco);
    if (!proximo)
        return false;
    // The focus moves before any click, so the field left behind finishes its editing before the
    // button acts.
    proximo->setFocus(Qt::TabFocusReason);
    if (auto* botao = qobject_cast<QAbstractButton*>(proximo); botao && botao->property(PropriedadeConfirmaComEnter).toBool()) {
        botao->click();
        // Here the key is consumed: the field that was left does not see this Enter, unlike in a
        // plain move.
        return true;
    }
    return false;
}

} // namespace quarvo
