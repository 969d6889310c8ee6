#pragma once

#include <QObject>

class QLineEdit;

namespace quarvo {

// Marks a button that Enter in the field just before it presses, as the
// confirming button of a dialog.
inline constexpr char PropriedadeConfirmaComEnter[] = "confirmaComEnter";

// Marks a search box: Enter there searches and the focus stays.
void marcarComoBusca(QLineEdit* campo);

// Installed on the application. Enter in an input field moves the focus to
// the next control, as Tab would; the field still sees the key (a login
// confirms), and a confirming button reached this way is pressed. A focused
// button is pressed by Enter, a list opens its current row, and nothing
// else: a key the focused control left unused does not go on to its window,
// whose default button would be whichever push button last had the focus.
class EnterComoTab : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
};

} // namespace quarvo
