#pragma once

#include "core/startup/unit_selection.h"
#include "quarvo/app/base_window.h"

class QLineEdit;
class QStandardItemModel;
class QTableView;
class QTimer;

namespace quarvo {

struct Contexto;

// "Selecione a empresa/unidade": the user's pairs, narrowed by the typed
// text one second after the last keystroke.
class TfLoginEmpresa : public T_FPai {
    Q_OBJECT
public:
    explicit TfLoginEmpresa(Contexto& contexto, QWidget* pai = nullptr);

    void recarregar();
    const QList<ParEmpresaUnidade>& pares() const { return pares_; }
    // The pair taken by OK or a double click.
    ParEmpresaUnidade escolhido() const { return escolhido_; }

    QLineEdit* edFiltro;
    QTableView* grade;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void reject() override;

private:
    void confirmar();
    void preencher(QList<ParEmpresaUnidade> pares);

    Contexto& contexto_;
    QList<ParEmpresaUnidade> pares_;
    ParEmpresaUnidade escolhido_;
    QStandardItemModel* modelo_;
    QTimer* timer_;
};

} // namespace quarvo
