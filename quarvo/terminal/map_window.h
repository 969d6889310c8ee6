#pragma once

#include "quarvo/app/record_window.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace quarvo {

class GradeDetalhe;

// Maps and their prompts: the map is kept by the record window, its prompts
// by the list below it, which can change only while the map is saved.
class TfMapa : public T_FPaiDB {
    Q_OBJECT
public:
    TfMapa(Contexto& contexto, QWidget* pai = nullptr);

    QLineEdit* edMapa;
    QLineEdit* edDescricao;
    QComboBox* cbTipo;
    GradeDetalhe* grdApontamentos;
    QPushButton* btAdicionar;
    QPushButton* btRemover;
    QPushButton* btAcima;
    QPushButton* btAbaixo;

protected:
    void localizar(bool pelaCaixa) override;
    void registroMudou() override;
    bool confirmarExclusao() override;

private:
    void recarregar();
    int mapaAtual() const;
    void adicionar();
    void remover();
    void mover(int passo);
    void editarItem();
};

} // namespace quarvo
