#pragma once

#include <QObject>

namespace quarvo {

// Marks a button that Enter in the field just before it presses, as the
// confirming button of a dialog.
inline constexpr char PropriedadeConfirmaComEnter[] = "confirmaComEnter";

// Installed on the application: Enter in an input field moves the focus to
// the next control, as Tab would; the key itself is still delivered, unless
// the focus reached a confirming button, which is pressed instead.
class EnterComoTab : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
};

} // namespace quarvo
