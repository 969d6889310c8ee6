/*
 * Shows a frameless dialog with a name and a password field over a painted background. It checks
 * no credentials: accept() or reject() ends it, and the caller reads the two public fields. One
 * event filter, installed on both fields, handles the keys that move on, confirm or close.
 */
#include "quarvo/data/login_dialog.h"

#include "quarvo/data/pictures.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>

namespace quarvo {

TfmLogin::TfmLogin(QWidget* pai) : QDialog(pai, Qt::Dialog | Qt::FramelessWindowHint)
{
    setFixedSize(400, 200);
    // Colours by palette, not style sheet: a style sheet would reach the
    // message boxes this dialog parents.
    QPalette escura = palette();
    escura.setColor(QPalette::WindowText, QColor(20, 45, 95));
    QFont negrito = font();
    negrito.setBold(true);

    auto* form = new QFormLayout(this);
    // Of the 200 pixels of height, 88 above and 24 below are kept free, which leaves 88 for the
    // two rows and the 12 between them.
    form->setContentsMargins(48, 88, 48, 24);
    form->setVerticalSpacing(12);
    edLogin = new QLineEdit(this);
    edLogin->setObjectName(QStringLiteral("edLogin"));
    edSenha = new QLineEdit(this);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    edSenha->setEchoMode(QLineEdit::Password);
    edSenha->setStyleSheet(QStringLiteral("lineedit-password-character: 35")); // '#'
    // The first entry spells out the pair type, and the braced second one takes it from there.
    for (auto [texto, campo] : {std::pair{"Login", edLogin}, {"Senha", edSenha}}) {
        auto* rotulo = new QLabel(QString::fromLatin1(texto), this);
        rotulo->setPalette(escura);
        rotulo->setFont(negrito);
        form->addRow(rotulo, campo);
    }
    edLogin->installEventFilter(this);
    edSenha->installEventFilter(this);
}

void TfmLogin::paintEvent(QPaintEvent*)
{
    // Child widgets are painted after their parent, so the labels and fields stay on top of the
    // picture.
    QPainter(this).drawPixmap(0, 0, fundoDoLogin(width(), height()));
}

void TfmLogin::showEvent(QShowEvent* evento)
{
    // Borderless windows are left where they were; centre again at each showing.
    const QRect area = (parentWidget() ? parentWidget()->window()->frameGeometry() : screen()->availableGeometry());
    // On a 1920x1080 area starting at 0,0 the centre is 959,539; less the dialog's own 199,99, the
    // corner goes to 760,440.
    move(area.center() - rect().center());
    QDialog::showEvent(evento);
}

bool TfmLogin::eventFilter(QObject* alvo, QEvent* evento)
{
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(alvo, evento);
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    if (tecla == Qt::Key_Escape) {
        reject();
        // True ends the handling here, so the dialog's own treatment of Enter and Escape does not
        // run as well.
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
