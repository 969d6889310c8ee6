#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <QList>

class QAbstractButton;
class QAction;

namespace quarvo {

// While a long run lets the windows repaint (progress, status lines, pauses
// between terminal exchanges), nothing the user does in the windows open
// when it began reaches them: clicks, keys, shortcuts and closing are
// dropped, so the run cannot be started twice, interleaved with a save or
// pulled from under itself. Windows the run opens itself (a message box, a
// file dialog, the review it leads to) take input as usual. The wait cursor
// shows meanwhile, and the buttons and actions of the blocked windows show
// disabled until the run ends.
class EntradaBloqueada : public QObject {
public:
    // livre: a window open already that the run still needs (its progress
    // box with a Cancelar button).
    explicit EntradaBloqueada(QWidget* livre = nullptr);
    ~EntradaBloqueada() override;
    EntradaBloqueada(const EntradaBloqueada&) = delete;
    EntradaBloqueada& operator=(const EntradaBloqueada&) = delete;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QList<QPointer<QWidget>> bloqueadas_;
    QList<QPointer<QAction>> acoesDesabilitadas_;
    QList<QPointer<QAbstractButton>> botoesDesabilitados_;
};

} // namespace quarvo
