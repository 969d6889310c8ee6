#include "quarvo/data/login_dialog.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace quarvo {

TfmLogin::TfmLogin(QWidget* pai) : QDialog(pai, Qt::FramelessWindowHint | Qt::Dialog)
{
    setFixedSize(360, 160);
    setStyleSheet(QStringLiteral("TfmLogin { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #335ea8, stop:1 #ffffff); }"
                                 "QLabel { color: white; font-weight: bold; }"));
    auto* form = new QFormLayout(this);
    form->setContentsMargins(40, 40, 40, 40);
    edLogin = new QLineEdit(this);
    edLogin->setObjectName(QStringLiteral("edLogin"));
    edSenha = new QLineEdit(this);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    edSenha->setEchoMode(QLineEdit::Password);
    edSenha->setStyleSheet(QStringLiteral("lineedit-password-character: 35")); // '#'
    form->addRow(QStringLiteral("Login"), edLogin);
    form->addRow(QStringLiteral("Senha"), edSenha);
    edLogin->installEventFilter(this);
    edSenha->installEventFilter(this);
}

bool TfmLogin::eventFilter(QObject* alvo, QEvent* evento)
{
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(alvo, evento);
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    if (tecla == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        if (alvo == edSenha)
            accept();
        else
            edSenha->setFocus();
        return true;
    }
    return QDialog::eventFilter(alvo, evento);
}

} // namespace quarvo
