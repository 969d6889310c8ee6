/*
 * Pairs a read-only text with a hidden value, both picked in the generic search. pesquisar and
 * limpar go through definir, which sets the two together so that they can't drift apart.
 */
#include "quarvo/report/search_box.h"

#include "quarvo/app/search_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace quarvo {

CaixaPesquisa::CaixaPesquisa(Contexto& contexto, PedidoPesquisa pedido, int indiceMostrado, int indiceGuardado, QWidget* pai)
    : QWidget(pai), contexto_(contexto), pedido_(std::move(pedido)), indiceMostrado_(indiceMostrado), indiceGuardado_(indiceGuardado)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    campo = new QLineEdit(this);
    campo->setReadOnly(true);
    campo->setToolTip(QStringLiteral("Duplo clique para limpar o campo"));
    // Clicks and keys reach the line edit, not this widget, so clearing has to be caught by a
    // filter.
    campo->installEventFilter(this);
    botao = new QToolButton(this);
    botao->setText(QStringLiteral("..."));
    botao->setToolTip(pedido_.cabecalho);
    layout->addWidget(campo, 1);
    layout->addWidget(botao);
    setFocusProxy(campo);
    connect(botao, &QToolButton::clicked, this, &CaixaPesquisa::pesquisar);
}

QString CaixaPesquisa::texto() const
{
    return campo->text();
}

void CaixaPesquisa::definir(const QString& texto, const QVariant& valor)
{
    campo->setText(texto);
    valor_ = valor;
}

void CaixaPesquisa::limpar()
{
    definir(QString(), QVariant());
}

void CaixaPesquisa::pesquisar()
{
    const std::array<QVariant, 6> escolha = Pesquisar(contexto_, pedido_, this);
    // An empty first value means nothing was chosen, and the current content stays.
    if (escolha[0].isNull() || escolha[0].toString().isEmpty())
        return;
    // Both indices must lie between 0 and 5. Only the shown text is trimmed; the kept value stays
    // as returned.
    definir(escolha[std::size_t(indiceMostrado_)].toString().trimmed(), escolha[std::size_t(indiceGuardado_)]);
}

bool CaixaPesquisa::eventFilter(QObject* alvo, QEvent* evento)
{
    if (alvo == campo
        && (evento->type() == QEvent::MouseButtonDblClick
            || (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Delete))) {
        limpar();
        // Consumes the event so that the line edit doesn't handle it too.
        return true;
    }
    return QWidget::eventFilter(alvo, evento);
}

} // namespace quarvo
