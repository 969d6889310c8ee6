/*
 * Lays out the frame that derived windows fill: header, content, tool bar and status bar.
 * Remembering the size is opt-in: lembrarTamanho restores it and keeps the file, and hideEvent
 * then saves to it.
 */
#include "quarvo/app/base_window.h"

#include "core/base/errors.h"
#include "core/base/ini_file.h"
#include "quarvo/app/context.h"
#include "widgets/button_bar.h"
#include "widgets/window_frame.h"

#include <QAction>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace quarvo {

namespace {

const QString SecaoJanelas = QStringLiteral("JANELAS");

} // namespace

T_FPai::T_FPai(const SessaoAtual& sessao, QWidget* pai) : QDialog(pai)
{
    setWindowTitle(TituloAplicacao);
    resize(660, 292);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(criarCabecalho(this, titulo_));

    auto* centro = new QWidget(this);
    conteudo_ = new QVBoxLayout(centro);
    layout->addWidget(centro, 1);

    barra_ = new BarraDeBotoes(this);
    layout->addWidget(barra_);
    layout->addWidget(criarBarraDeStatus(this, sessao));

    // Neither added to barra_ nor connected here; that is left to the windows that use them.
    actOk_ = new QAction(QStringLiteral("&OK"), this);
    actCancelar_ = new QAction(QStringLiteral("&Cancelar"), this);
}

void T_FPai::fixarTamanho(QSize tamanho)
{
    setFixedSize(tamanho.expandedTo(minimumSizeHint()));
}

QString T_FPai::chaveDoTamanho() const
{
    // Drops the namespace: quarvo::T_FPai gives T_FPai. A derived class needs Q_OBJECT to have a
    // key of its own.
    return QString::fromLatin1(metaObject()->className()).section(QLatin1String("::"), -1);
}

void T_FPai::lembrarTamanho(ArquivoIni& ini)
{
    // Turns on the saving in hideEvent, so ini must outlive the window.
    ini_ = &ini;
    const QString chave = chaveDoTamanho();
    // With nothing stored, the current size is the default, so set it before this call.
    const QSize guardado(ini.lerInteiro(SecaoJanelas, chave + QStringLiteral(".Largura"), width()),
                         ini.lerInteiro(SecaoJanelas, chave + QStringLiteral(".Altura"), height()));
    // A size kept on a larger screen is cut to this one.
    resize(guardado.boundedTo(screen()->availableGeometry().size()).expandedTo(minimumSizeHint()));
}

// Hiding covers accept, reject and close alike, which closeEvent would not.
void T_FPai::hideEvent(QHideEvent* evento)
{
    QDialog::hideEvent(evento);
    if (!ini_)
        return;
    const QString chave = chaveDoTamanho();
    try {
        ini_->gravarVarios(
            SecaoJanelas,
            {{chave + QStringLiteral(".Largura"), QString::number(width())}, {chave + QStringLiteral(".Altura"), QString::number(height())}});
    } catch (const Erro&) {
        // An unwritable file costs only the remembered size.
    }
}

void T_FPai::definirTitulo(const QString& titulo)
{
    titulo_->setText(titulo);
}

} // namespace quarvo
