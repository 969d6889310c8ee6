#pragma once

#include <QDialog>

class QLineEdit;

namespace quarvo {

// The borderless login: Enter in the login goes to the password, Enter in
// the password confirms, Escape in either closes without confirming.
class TfmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfmLogin(QWidget* pai = nullptr);

    QLineEdit* edLogin;
    QLineEdit* edSenha;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
};

} // namespace quarvo
