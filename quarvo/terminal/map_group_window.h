#pragma once

#include "quarvo/app/record_window.h"

class QLineEdit;
class QPushButton;

namespace quarvo {

class GradeDetalhe;

// Map groups and the maps each one holds (a collector gets one group).
class TfGrupoMapa : public T_FPaiDB {
    Q_OBJECT
public:
    TfGrupoMapa(Contexto& contexto, QWidget* pai = nullptr);

    QLineEdit* edDescricao;
    GradeDetalhe* grdMapas;
    QPushButton* btAdiciona;
    QPushButton* btRemove;

protected:
    void localizar(bool pelaCaixa) override;
    void registroMudou() override;

private:
    int grupoAtual() const;
    void recarregar();
    void adicionar();
    void remover();
};

} // namespace quarvo
