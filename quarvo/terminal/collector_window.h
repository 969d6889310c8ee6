#pragma once

#include "core/terminal/config_transfer.h"
#include "quarvo/app/record_window.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace quarvo {

class GradeDetalhe;

// Collectors of the unit: number, map group, description, deposit and the
// apontadores responsible for each; "Enviar" sends the group's maps to the
// terminal on the session's port.
class TfColetor : public T_FPaiDB {
    Q_OBJECT
public:
    TfColetor(Contexto& contexto, QWidget* pai = nullptr);

    QLineEdit* edColetor;
    QComboBox* cbGrupoMapa;
    QLineEdit* edDescricao;
    QLineEdit* edDeposito;
    QPushButton* btEnviar;
    GradeDetalhe* grdResponsaveis;
    QPushButton* btAdiciona;
    QPushButton* btRemove;
    EnvioConfiguracao* envio() const { return envio_; }

protected:
    void localizar(bool pelaCaixa) override;
    void registroMudou() override;
    bool verificarAntesDeGravar() override;
    void showEvent(QShowEvent* evento) override;
    void reject() override;

private:
    int coletorAtual() const;
    void carregarGrupos();
    void recarregarResponsaveis();
    void adicionarResponsavel();
    void removerResponsavel();
    void enviar();
    void respostaDoTerminal(EnvioConfiguracao::Desfecho desfecho);

    EnvioConfiguracao* envio_;
};

} // namespace quarvo
