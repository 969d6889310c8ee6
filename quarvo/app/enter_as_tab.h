#pragma once

#include <QObject>

namespace quarvo {

// Installed on the application: Enter in an input field moves the focus to
// the next control, as Tab would; the key itself is still delivered.
class EnterComoTab : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
};

} // namespace quarvo
