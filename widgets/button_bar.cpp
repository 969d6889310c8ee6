/*
 * Turns each action put on the bar into a framed, focusable button. actionEvent sets the button up
 * when its action arrives, and eventFilter then presses it on Enter.
 */
#include "widgets/button_bar.h"

#include "widgets/enter_as_tab.h"
#include "widgets/icons.h"

#include <QAction>
#include <QActionEvent>
#include <QKeyEvent>
#include <QToolButton>

namespace quarvo {

BarraDeBotoes::BarraDeBotoes(QWidget* pai) : QToolBar(pai)
{
    setObjectName(QStringLiteral("ToolBar1"));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(16, 16));
    setMovable(false);
}

void BarraDeBotoes::confirmarComEnter(QAction* acao)
{
    if (QWidget* botao = widgetForAction(acao))
        botao->setProperty(PropriedadeConfirmaComEnter, true);
}

void BarraDeBotoes::actionEvent(QActionEvent* evento)
{
    // The base class creates the button, so it must run before widgetForAction can find it.
    QToolBar::actionEvent(evento);
    QAction* acao = evento->action();
    if (acao->isSeparator())
        return;
    // A tool button shows the icon text, which keeps the "&" only when set
    // explicitly: that is what gives the button its mnemonic.
    if (evento->type() == QEvent::ActionAdded || evento->type() == QEvent::ActionChanged) {
        // Each setter raises ActionChanged and leads back here; this comparison, and the null test
        // for the icon, end that loop.
        if (acao->iconText() != acao->text())
            acao->setIconText(acao->text());
        if (acao->icon().isNull())
            if (const QIcon icone = iconeDaAcao(acao->text(), style()); !icone.isNull())
                acao->setIcon(icone);
    }
    // The setup belongs to a new button, so later changes of the action do not repeat it.
    if (evento->type() != QEvent::ActionAdded)
        return;
    if (auto* botao = qobject_cast<QToolButton*>(widgetForAction(acao))) {
        botao->setFocusPolicy(Qt::TabFocus);
        botao->setAutoRaise(false);
        botao->setMinimumWidth(72);
        botao->installEventFilter(this);
    }
}

bool BarraDeBotoes::eventFilter(QObject* alvo, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // The cast holds because actionEvent installs this filter on QToolButtons only.
            static_cast<QToolButton*>(alvo)->click();
            return true;
        }
    }
    return QToolBar::eventFilter(alvo, evento);
}

} // namespace quarvo
