/*
 * Blocks user input for as long as the object lives. The constructor lists the open windows,
 * disables their actions and buttons, then filters the application's events; the destructor undoes
 * this. Disabling gives the visible sign, while the filter does the actual stopping.
 */
#include "widgets/input_block.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QToolButton>

namespace quarvo {

EntradaBloqueada::EntradaBloqueada(QWidget* livre)
{
    // A snapshot: windows created later are not listed and keep working. With livre null, no
    // window is left out.
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (janela != livre)
            bloqueadas_ << janela;
    for (QWidget* janela : std::as_const(bloqueadas_)) {
        if (!janela->isVisible())
            continue;
        // Only what is enabled now is recorded, so a control that was already disabled stays so at
        // the end. An action reached through two windows is recorded once, as the second pass
        // finds it disabled.
        for (QAction* acao : janela->findChildren<QAction*>())
            if (acao->isEnabled() && !acao->isSeparator() && !acao->menu()) {
                acao->setEnabled(false);
                acoesDesabilitadas_ << acao;
            }
        // Buttons of their own (a bar's buttons follow their actions).
        for (QAbstractButton* botao : janela->findChildren<QAbstractButton*>())
            if (botao->isEnabled() && !qobject_cast<QToolButton*>(botao)) {
                botao->setEnabled(false);
                botoesDesabilitados_ << botao;
            }
    }
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

EntradaBloqueada::~EntradaBloqueada()
{
    // Override cursors stack, so this must pair with the one set by the constructor.
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(this);
    // The pointer turns null if the run deleted the action meanwhile.
    for (const QPointer<QAction>& acao : std::as_const(acoesDesabilitadas_))
        if (acao)
            acao->setEnabled(true);
    for (const QPointer<QAbstractButton>& botao : std::as_const(botoesDesabilitados_))
        if (botao)
            botao->setEnabled(true);
}

bool EntradaBloqueada::eventFilter(QObject* objeto, QEvent* evento)
{
    switch (evento->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Close:
        break;
    default:
        // Painting, timers and the rest pass, which keeps the windows repainting.
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(objeto);
    if (!widget)
        return false;
    // Judged by the top-level window, so an event for a field inside it is caught as well.
    QWidget* janela = widget->window();
    for (const QPointer<QWidget>& bloqueada : std::as_const(bloqueadas_))
        if (bloqueada == janela) {
            // Taken as the widget's own key, it never becomes a shortcut; a
            // close counts as refused only when ignored.
            if (evento->type() == QEvent::ShortcutOverride)
                evento->accept();
            else if (evento->type() == QEvent::Close)
                evento->ignore();
            return true;
        }
    return false;
}

} // namespace quarvo
