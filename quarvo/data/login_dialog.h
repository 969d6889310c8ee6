#pragma once

#include <QDialog>

class QLineEdit;

namespace quarvo {

// The borderless login, centred at each showing: Enter in the login goes to the password, Enter in
// the password confirms, Escape in either closes without confirming.
class TfmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfmLogin(QWidget* pai = nullptr);

    QLineEdit* edLogin;
    QLineEdit* edSenha;

protected:
    void paintEvent(QPaintEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;
};

} // namespace quarvo
