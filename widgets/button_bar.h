#pragma once

#include <QToolBar>

namespace quarvo {

// The bottom bar of every window: its actions become real buttons with a
// raised look and an icon, reachable with Tab, pressed with Enter or Space
// when focused, and triggered by the mnemonic of their caption (Alt+O for
// "&OK").
class BarraDeBotoes : public QToolBar {
    Q_OBJECT
public:
    explicit BarraDeBotoes(QWidget* pai);

    // Enter in the field just before this action's button presses it (the
    // action must be on the bar already).
    void confirmarComEnter(QAction* acao);

protected:
    void actionEvent(QActionEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;
};

} // namespace quarvo
