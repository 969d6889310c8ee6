#pragma once

#include "core/data/record_actions.h"
#include "core/users/user_management.h"
#include "quarvo/app/base_window.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace quarvo {

struct Contexto;

// "Usuários": a user's data, rights and export kinds, the main-window
// entries granted in the user's company (clicked in ConfiguraMenus, a
// replica of the main menu) and the company/unit pairs the user may log
// into. Saving runs the same routine as quarvo-cli: the row first, then the
// database account (warnings after the save).
class TfUsuario : public T_FPai {
    Q_OBJECT
public:
    TfUsuario(Contexto& contexto, QMenuBar* menuPrincipal, QWidget* pai = nullptr);

    enum class Estado { Navegando, Inserindo, Alterando };
    Estado estado() const { return estado_; }
    void mostrarUsuario(const QString& login, int idempresa);

    QTabWidget* paginas;
    QLineEdit* edNome;
    QLineEdit* edLogin;
    QCheckBox* ckAtivo;
    QLineEdit* edEmail;
    QLineEdit* edTelefone;
    QLineEdit* edRamal;
    QLineEdit* edCelular;
    QCheckBox* ckAcessoIntegral;
    QCheckBox* ckTodasOperacoes;
    QCheckBox* ckTodosMenus;
    QCheckBox* ckCriarUsuario;
    QCheckBox* ckIncluir;
    QCheckBox* ckAlterar;
    QCheckBox* ckExcluir;
    QCheckBox* ckImprimir;
    QCheckBox* ckAbastecimento;
    QCheckBox* ckProducao;
    QCheckBox* ckHoraMecanica;
    QPushButton* btAlteraSenha;
    QTableWidget* gradeMenus;
    QMenuBar* ConfiguraMenus;
    QTableWidget* gradeUnidades;
    QTableWidget* gradePares;
    QPushButton* btAdiciona;
    QPushButton* btRemove;

    QAction* ActIncluir;
    QAction* ActAlterar;
    QAction* ActExcluir;
    QAction* ActGravar;
    QAction* ActCancelar;
    QAction* ActLocalizar;
    QAction* ActSair;

    bool Gravar();
    void MarcarMenusUsuario();
    // The replica entry of a main-window action (nullptr when there is none).
    QAction* entradaDaReplica(const QString& nomeAcao) const;

protected:
    void showEvent(QShowEvent* evento) override;
    void reject() override;

private:
    void montarPaginaUsuarios();
    void montarPaginaUnidades();
    void copiarMenus(QMenuBar* origem);
    void copiarMenu(QMenu* origem, QMenu* destino);
    void Incluir();
    // Whether the user shown is the one signed in.
    bool proprio() const;
    void Alterar();
    void Excluir();
    void Cancelar();
    void Localizar();
    void AlteraSenha();
    void alternarMenu(const QString& nomeAcao, const QString& descricao);
    void desabilitarMenuDaGrade(int linha);
    void adicionarUnidade();
    void removerUnidade();
    void carregarMenus();
    void carregarUnidades();
    void definirEstado(Estado estado);
    void preencher(const Usuario& u);
    Usuario doFormulario() const;
    void marcarAcessoIntegral(bool marcado);
    bool podeFechar();
    void mostrarAvisos(const QStringList& avisos);

    Contexto& contexto_;
    Usuario atual_;
    Estado estado_ = Estado::Navegando;
    bool podeCriar_ = false;
    PermissoesOperacao operacoes_;
    QGroupBox* grupoOperacoes_;
    QList<QCheckBox*> direitos_;
    QList<QAction*> entradas_;
    int paginaAtual_ = 0;
};

} // namespace quarvo
