/*
 * Shows a small dialog that waits for an iButton and hands back its identifier, in full and as the
 * displayed part. The reader starts when the dialog is first shown and delivers its results by
 * signals; lido stores each one, and a later key replaces an earlier one. OK is accepted once a
 * part is displayed, and lerIButton turns the outcome into an optional value.
 */
#include "quarvo/terminal/ibutton_dialog.h"

#include "core/config/system_ini.h"
#include "core/terminal/ibutton.h"
#include "quarvo/app/context.h"
#include "widgets/button_bar.h"
#include "widgets/messages.h"
#include "widgets/window_frame.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>

namespace quarvo {

using namespace Qt::StringLiterals;

TfLerIbutton::TfLerIbutton(const QString& servidor, QWidget* pai) : QDialog(pai), servidor_(servidor)
{
    setWindowTitle(TituloAplicacao);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette branco = palette();
    branco.setColor(QPalette::Window, Qt::white);
    setPalette(branco);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* titulo = nullptr;
    layout->addWidget(criarCabecalho(this, titulo));
    titulo->setText(u"Identificador"_s);
    auto* instrucao = new QLabel(u"Insira o identificador no leitor"_s, this);
    instrucao->setAlignment(Qt::AlignCenter);
    lbIdentificador = new QLabel(this);
    lbIdentificador->setObjectName(u"lbIdentificador"_s);
    lbIdentificador->setAlignment(Qt::AlignCenter);
    QFont grande = lbIdentificador->font();
    grande.setBold(true);
    grande.setPointSize(grande.pointSize() * 2);
    lbIdentificador->setFont(grande);
    lbAviso = new QLabel(this);
    lbAviso->setObjectName(u"lbAviso"_s);
    lbAviso->setWordWrap(true);
    lbAviso->setContentsMargins(8, 0, 8, 0);
    lbAviso->hide();
    layout->addWidget(instrucao);
    layout->addWidget(lbIdentificador, 1);
    layout->addWidget(lbAviso);
    auto* barra = new BarraDeBotoes(this);
    actOk = barra->addAction(u"&OK"_s);
    actCancelar = barra->addAction(u"&Cancelar"_s);
    layout->addWidget(barra);
    connect(actOk, &QAction::triggered, this, &TfLerIbutton::confirmar);
    connect(actCancelar, &QAction::triggered, this, &QDialog::reject);
    setFixedSize(260, 194);
}

TfLerIbutton::~TfLerIbutton()
{
    // Covers a dialog destroyed without passing through done. After a normal close parar is called
    // a second time here.
    if (leitor_)
        leitor_->parar();
}

void TfLerIbutton::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // A dialog can be shown more than once; the existing reader is kept so that a second one does
    // not start beside it.
    if (leitor_)
        return;
    leitor_ = new LeitorIButton(servidor_, this);
    // The signal's second argument is ignored, as lido cuts the displayed part from the full
    // identifier itself.
    connect(leitor_, &LeitorIButton::lido, this, [this](const QString& completo, const QString&) { lido(completo); });
    connect(leitor_, &LeitorIButton::semServidor, this, [this](const QString& mensagem) {
        lbAviso->setText(mensagem);
        lbAviso->show();
        // The fixed size has to grow from 260 by 194, or the wrapped notice would have little
        // room.
        setFixedSize(420, 300);
    });
    leitor_->start();
}

void TfLerIbutton::lido(const QString& completo)
{
    IdCompleto = completo;
    // InicioExibicao counts from 1 and mid from 0. With 8 and 5, "0123456789ABCDEF" is cut from
    // index 7 and shows "789AB". An identifier of fewer than 8 characters gives an empty text,
    // which confirmar refuses.
    lbIdentificador->setText(completo.mid(InicioExibicao - 1, TamanhoExibicao));
}

void TfLerIbutton::confirmar()
{
    if (lbIdentificador->text().isEmpty()) {
        alertar(this, u"Não foi possível ler o ibutton."_s);
        return;
    }
    accept();
}

void TfLerIbutton::done(int resultado)
{
    // Both accept and reject end in done, so OK, Cancel and closing the window stop the reader
    // here. It is null if the dialog was never shown.
    if (leitor_)
        leitor_->parar();
    QDialog::done(resultado);
}

std::optional<IdentificadorIButton> lerIButton(Contexto& contexto, QWidget* pai)
{
    TfLerIbutton dialogo(lerServidorOw(contexto.ini), pai);
    if (dialogo.exec() != QDialog::Accepted || dialogo.lbIdentificador->text().isEmpty())
        return std::nullopt;
    // Copies both values out while the dialog, a local object, still exists.
    return IdentificadorIButton{dialogo.IdCompleto, dialogo.lbIdentificador->text()};
}

} // namespace quarvo
