#include "quarvo/app/base_window.h"

#include "quarvo/app/context.h"
#include "quarvo/app/window_frame.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace quarvo {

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

    barra_ = new QToolBar(this);
    barra_->setObjectName(QStringLiteral("ToolBar1"));
    barra_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    layout->addWidget(barra_);
    layout->addWidget(criarBarraDeStatus(this, sessao));

    actOk_ = new QAction(QStringLiteral("&OK"), this);
    actCancelar_ = new QAction(QStringLiteral("&Cancelar"), this);
}

void T_FPai::definirTitulo(const QString& titulo)
{
    titulo_->setText(titulo);
}

} // namespace quarvo
