/*
 * Builds the small fixed-size dialog shown during an exchange and decides when it may go away. The
 * owner writes lines into the memo and reports received blocks, which update a counter label and a
 * blinking square. User attempts to close are put to the podeFechar_ callback, whereas encerrar()
 * sets a flag that lets the window go without asking. The first show emits mostrada from the event
 * loop, which is the cue to begin work.
 */
#include "devicelink/window/link_window.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>

namespace vantilink {

namespace {

constexpr QColor Lima(0x00, 0xFF, 0x00);

// Draws the logo in code, so no image file is needed. The pixmap is filled with transparency first
// because a new QPixmap has undefined contents, which would show around the rounded corners.
QPixmap logotipo()
{
    QPixmap imagem(64, 64);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1F, 0x5F, 0x3F));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(4, 4, 56, 56), 10, 10);
    p.setPen(Qt::white);
    QFont fonte(QStringLiteral("Arial"));
    fonte.setPixelSize(40);
    fonte.setBold(true);
    p.setFont(fonte);
    p.drawText(QRectF(4, 4, 56, 56), Qt::AlignCenter, QStringLiteral("V"));
    return imagem;
}

} // namespace

// podeFechar must hold a callable, as it is called unchecked and an empty std::function throws.
LinkWindow::LinkWindow(std::function<bool()> podeFechar, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      podeFechar_(std::move(podeFechar))
{
    // Under X11 a window that names no button at all leaves every button to
    // the window manager; naming the close one (refused while busy) is what
    // takes minimise and maximise away.
    setWindowTitle(QStringLiteral("Vantilink - Comunicação"));
    setFixedSize(385, 157);
    setModal(true);

    auto* faixa = new QFrame(this);
    faixa->setGeometry(0, 0, 385, 97);
    // A plain QFrame paints its palette's Window colour only with auto-fill on; the rule and the
    // indicator below depend on this too.
    faixa->setAutoFillBackground(true);
    QPalette branca = faixa->palette();
    branca.setColor(QPalette::Window, Qt::white);
    faixa->setPalette(branca);

    auto* logo = new QLabel(faixa);
    logo->setPixmap(logotipo());
    logo->setGeometry(16, 16, 64, 64);

    auto* titulo = new QLabel(QStringLiteral("Comunicando com o Vantilo"), faixa);
    QFont fonteTitulo(QStringLiteral("Arial"));
    fonteTitulo.setPixelSize(19);
    titulo->setFont(fonteTitulo);
    titulo->setGeometry(96, 36, 280, 26);

    auto* regua = new QFrame(this);
    regua->setGeometry(0, 97, 385, 2);
    regua->setAutoFillBackground(true);
    QPalette preta = regua->palette();
    preta.setColor(QPalette::Window, Qt::black);
    regua->setPalette(preta);

    memo_ = new QPlainTextEdit(this);
    memo_->setGeometry(2, 101, 380, 53);
    memo_->setReadOnly(true);
    memo_->setFrameShape(QFrame::NoFrame);
    memo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QPalette face = memo_->palette();
    // The Base role is a text edit's background; giving it the Button colour makes the read-only
    // memo look like part of the window.
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    memo_->setPalette(face);

    // Created after the band, its sibling, so it is stacked above it and stays visible in the
    // corner.
    indicador_ = new QFrame(this);
    indicador_->setGeometry(0, 0, 10, 10);
    indicador_->setAutoFillBackground(true);
    recebidos_ = new QLabel(faixa);
    recebidos_->setObjectName(QStringLiteral("recebidos"));
    recebidos_->setGeometry(14, 0, 200, 11);
    QFont fonteMiuda(QStringLiteral("Arial"));
    fonteMiuda.setPixelSize(10);
    recebidos_->setFont(fonteMiuda);
    // Sets the starting state: zero bytes leave the square unlit and the label empty.
    indicarRecepcao(0, 0);
}

void LinkWindow::mostrar(const QString& linha)
{
    memo_->appendPlainText(linha);
}

void LinkWindow::limpar()
{
    memo_->clear();
}

// The square changes state only for blocks of odd size: a block of 3 bytes flips it, one of 128
// leaves it as it was. The label shows the running total instead, grouped as the locale does.
void LinkWindow::indicarRecepcao(qsizetype bytes, qsizetype total)
{
    recebidos_->setText(total > 0 ? QLocale().toString(total) + QStringLiteral(" bytes recebidos") : QString());
    if (bytes % 2)
        indicadorAceso_ = !indicadorAceso_;
    QPalette cor = indicador_->palette();
    cor.setColor(QPalette::Window, indicadorAceso_ ? Lima : palette().color(QPalette::Button));
    indicador_->setPalette(cor);
}

// The flag must be set before accept(), so that a close or reject arriving from then on is not
// refused.
void LinkWindow::encerrar()
{
    encerrando_ = true;
    accept();
}

// A dialog can be shown again after being hidden; jaMostrada_ keeps mostrada to one emission per
// window.
void LinkWindow::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    if (!jaMostrada_) {
        jaMostrada_ = true;
        // Let the window paint before the exchange starts.
        QTimer::singleShot(0, this, &LinkWindow::mostrada);
    }
}

// QDialog::closeEvent goes on to call reject(), so podeFechar_ can be asked twice for one click
// and should only answer, not act.
void LinkWindow::closeEvent(QCloseEvent* evento)
{
    if (encerrando_ || podeFechar_())
        QDialog::closeEvent(evento);
    else
        evento->ignore();
}

// Escape arrives here without a close event, so the same test is needed again.
void LinkWindow::reject()
{
    if (encerrando_ || podeFechar_())
        QDialog::reject();
}

} // namespace vantilink
