#pragma once

#include "core/data/record_actions.h"
#include "core/masterdata/places.h"

#include <QDialog>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace quarvo {

struct Contexto;

// Countries, states and cities: the tree on the left, one box per level on
// the right. The record actions act on the level last entered (the box, or
// the node chosen in the tree); each node keeps its row's key.
class TfCidade : public QDialog {
    Q_OBJECT
public:
    enum class Nivel { Pais, Estado, Cidade };

    explicit TfCidade(Contexto& contexto, QWidget* pai = nullptr);
    ~TfCidade() override;

    QTreeWidget* arvore;
    QLineEdit* edSiglaPais;
    QLineEdit* edNomePais;
    QLineEdit* edSiglaEstado;
    QLineEdit* edNomeEstado;
    QLineEdit* edNomeCidade;
    QLineEdit* edPesquisa;
    QAction* ActIncluir;
    QAction* ActAlterar;
    QAction* ActExcluir;
    QAction* ActGravar;
    QAction* ActCancelar;
    QAction* ActLocalizar;
    QAction* ActSair;

    Nivel nivel() const { return nivel_; }
    void entrarNoNivel(Nivel nivel);
    // Builds the tree again from the tables.
    void carregarArvore();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void reject() override;

private:
    void incluir();
    void alterar();
    bool gravar();
    void cancelar();
    void excluir();
    void localizar(bool pelaCaixa);
    void mostrarNo(QTreeWidgetItem* no);
    void selecionar(Nivel nivel, const QString& chave);
    void atualizarAcoes();
    QList<QLineEdit*> camposDoNivel(Nivel nivel) const;
    void conferirAoSair(QLineEdit* campo);

    Contexto& contexto_;
    CadastroDeLugares lugares_;
    PermissoesOperacao permissoes_;
    Nivel nivel_ = Nivel::Cidade;
    bool editando_ = false;
    bool incluindo_ = false;
    QGroupBox* caixas_[3];
    // The rows shown in the boxes (the node chosen last).
    Pais pais_;
    Estado estado_;
    Cidade cidade_;
};

} // namespace quarvo
