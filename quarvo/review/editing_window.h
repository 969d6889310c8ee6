#pragma once

#include "core/review/record_editing.h"
#include "quarvo/app/base_window.h"

#include <QDialog>

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace quarvo {

class CampoData;
struct Contexto;

// "Troca de horímetro/hodômetro": a meter change of the record's vehicle.
class TfTrocakmHora : public T_FPai {
    Q_OBJECT
public:
    TfTrocakmHora(Contexto& contexto, const QString& nomeVeiculo, const QString& valorAtual, QWidget* pai = nullptr);

    TrocaHodometro troca(const QString& idveiculo) const;
    void accept() override;

    QLabel* lbVeiculo;
    CampoData* edDataTroca;
    QLineEdit* edMotivo;
    QLineEdit* edValorAnterior;
    QLineEdit* edValorAtual;
};

// "Corrigir apontamento" / "Inserindo apontamento": one collected record,
// its references chosen through the search, its readings typed.
class TfModificaColeta : public T_FPai {
    Q_OBJECT
public:
    explicit TfModificaColeta(Contexto& contexto, QWidget* pai = nullptr);

    // Throws Erro when the record cannot be read.
    void carregar(int idcoleta);
    void prepararInsercao();

    void Gravar();
    void TrocarHodometro();
    // The search of one field (by tbcoleta column), as its button runs it.
    void pesquisar(const QString& coluna);

    const ValoresRegistro& valores() const { return valores_; }
    bool insercao() const { return insercao_; }
    int idcoleta() const { return original_.idcoleta; }
    QLineEdit* campo(const QString& coluna) const;

    QLabel* lbIdColeta;
    QLabel* lbColetor;
    QDateTimeEdit* edDataHora;
    QLineEdit* edQuantidade;
    QLineEdit* edHodometro;
    QPushButton* btTrocarHodometro;
    QTreeWidget* historico;

    // Opens the change dialog; replaced by tests that fill it.
    std::function<bool(TfTrocakmHora&)> executarTroca;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void mostrar();
    void mostrarHistorico();
    ValoresRegistro editados() const;

    Contexto& contexto_;
    QString titulo_;
    RegistroColeta original_;
    ValoresRegistro valores_;
    bool insercao_ = false;
    QHash<QString, QLineEdit*> campos_;
    QList<QWidget*> soNaCorrecao_;
};

// Opens the editing window on a record (or empty, to insert one); true when
// it closed with OK. A record that cannot be read is said and nothing opens.
bool editarApontamento(Contexto& contexto, QWidget* pai, int idcoleta, bool insercao = false);

} // namespace quarvo
