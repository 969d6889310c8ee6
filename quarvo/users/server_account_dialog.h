#pragma once

#include "core/users/database_accounts.h"

#include <QDialog>

class QLineEdit;

namespace quarvo {

// "Conta do servidor": a server account that may create accounts, typed by
// an administrator when the program's own may not; used for the occasion
// and never stored.
class TfContaDoServidor : public QDialog {
    Q_OBJECT
public:
    explicit TfContaDoServidor(QWidget* pai = nullptr);

    QLineEdit* edUsuario;
    QLineEdit* edSenha;
    QAction* actConfirma;
    QAction* actCancela;
};

// Asks with the dialog, over pai.
PedirContaDoServidor pedirContaNaTela(QWidget* pai);

} // namespace quarvo
