#pragma once

#include <QDialog>

class QLineEdit;

namespace quarvo {

// "Senha de usuário": the new password typed twice. "&Confima" (or Enter in
// the confirmation) closes with OK only when both agree and are not empty.
class TfAlteraSenhaUsuario : public QDialog {
    Q_OBJECT
public:
    explicit TfAlteraSenhaUsuario(QWidget* pai = nullptr);

    QLineEdit* edNovaSenha;
    QLineEdit* edConfirmaSenha;
    QAction* actConfirma;
    QAction* actCancela;

private:
    void confirmar();
};

} // namespace quarvo
