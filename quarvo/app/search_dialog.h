#pragma once

#include "core/search/generic_search.h"

#include <QDialog>
#include <QVariant>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QTimer;

namespace quarvo {

struct Contexto;

// The one lookup dialog: searches a table by the typed text across the
// titled columns, 200 ms after the last keystroke, within a row limit and
// order remembered per table.
class TfPesquisa : public QDialog {
    Q_OBJECT
public:
    TfPesquisa(Contexto& contexto, PedidoPesquisa pedido, QWidget* pai = nullptr);
    ~TfPesquisa() override;

    void PrepararGrade();
    void ExecutarPesquisa();
    std::array<QVariant, 6> linhaAtual() const;
    int quantidadeDeLinhas() const;
    const QString& ultimoSql() const { return ultimoSql_; }

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void moverLinha(int passo);
    void ordenarPeloTitulo(int coluna);
    void mudarOrdem(int indice);

    Contexto& contexto_;
    PedidoPesquisa pedido_;
    QString limiteAtual_;
    QString ultimoSql_;
    QLabel* cabecalho_;
    QCheckBox* ckIncremental_;
    QLineEdit* EdtIncremental_;
    QLineEdit* edLimite_;
    QTableView* DBGrid1_;
    QStandardItemModel* QyPesquisa_;
    QComboBox* ComboBox1_;
    QTimer* Timer1_;
};

// Opens the search; returns the chosen row's values in the order of
// pedido.campos (up to six), or six empty values when cancelled.
std::array<QVariant, 6> Pesquisar(Contexto& contexto, const PedidoPesquisa& pedido, QWidget* pai = nullptr);

} // namespace quarvo
