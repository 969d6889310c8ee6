#pragma once

#include "core/search/generic_search.h"

#include <QVariant>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace quarvo {

struct Contexto;

// A read-only box with a "..." button opening the generic search: it shows
// one returned value and keeps another. A double click or the Delete key
// empties it.
class CaixaPesquisa : public QWidget {
    Q_OBJECT
public:
    CaixaPesquisa(Contexto& contexto, PedidoPesquisa pedido, int indiceMostrado, int indiceGuardado, QWidget* pai = nullptr);

    QVariant valor() const { return valor_; }
    QString texto() const;
    void definir(const QString& texto, const QVariant& valor);
    void limpar();
    void pesquisar();

    QLineEdit* campo;
    QToolButton* botao;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    Contexto& contexto_;
    PedidoPesquisa pedido_;
    int indiceMostrado_, indiceGuardado_;
    QVariant valor_;
};

} // namespace quarvo
