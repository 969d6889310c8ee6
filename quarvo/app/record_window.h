#pragma once

#include "core/data/record_actions.h"

#include <QDialog>

#include <functional>

class QAction;
class QDataWidgetMapper;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace quarvo {

struct Contexto;
class Dataset;
class ModeloDataset;

// The record maintenance window: the frame of every window plus the record
// actions on one dataset of the data module, enabled by the dataset's state
// and the user's operation flags, each change wrapped in a transaction that
// Gravar commits and Cancelar rolls back.
class T_FPaiDB : public QDialog {
    Q_OBJECT
public:
    T_FPaiDB(Contexto& contexto, Dataset& dataset, QWidget* pai = nullptr);
    ~T_FPaiDB() override;

    void definirTitulo(const QString& titulo);
    QVBoxLayout* conteudo() const { return conteudo_; }
    QLineEdit* edPesquisa() const { return edPesquisa_; }
    Dataset& dataset() const { return dataset_; }

    // Binds a field of the window to a field of the dataset through the
    // dataset's model: line edits, memos, combo boxes of lookup values (item
    // data = stored value), date/time edits, "S"/"N" check boxes and spin
    // boxes. It shows the current record and is editable only while the
    // record is in insert or edit.
    void vincular(QWidget* campo, const QString& nomeCampo);
    ModeloDataset* modelo() const { return modelo_; }

    QAction* ActIncluir;
    QAction* ActAlterar;
    QAction* ActExcluir;
    QAction* ActGravar;
    QAction* ActCancelar;
    QAction* ActLocalizar;
    QAction* ActSair;

protected:
    // "Localizar": the base does nothing; pelaCaixa tells that the quick-search
    // box asked, so its text is the search's starting text.
    virtual void localizar(bool pelaCaixa);
    // Reopens the dataset on the record whose select parameter has this value.
    void abrirRegistro(const QString& parametro, const QVariant& valor);
    void mostrarRegistro();
    // After every change of record or state (detail lists follow here).
    virtual void registroMudou() {}
    // Checks of the window before Gravar writes; false stops it.
    virtual bool verificarAntesDeGravar() { return true; }
    // The question before Excluir.
    virtual bool confirmarExclusao();
    bool editando() const;
    bool tentar(const QString& oQueFalhou, const std::function<void()>& passo);

    void showEvent(QShowEvent* evento) override;
    void reject() override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

    Contexto& contexto_;

private:
    void incluir();
    void alterar();
    void focarPrimeiroCampo();
    void excluir();
    bool gravar();
    void cancelar();
    void atualizarAcoes();
    AcoesRegistro acoes() const;

    Dataset& dataset_;
    QLabel* titulo_;
    QVBoxLayout* conteudo_;
    QLineEdit* edPesquisa_;
    void mapear();

    QList<QPair<QWidget*, QString>> vinculos_;
    ModeloDataset* modelo_;
    QDataWidgetMapper* mapeador_;
    PermissoesOperacao permissoes_;
};

} // namespace quarvo
