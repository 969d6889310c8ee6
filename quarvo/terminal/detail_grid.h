#pragma once

#include <QString>
#include <QStringList>
#include <QTableView>

#include <functional>

class QGroupBox;
class QPushButton;
class QStandardItemModel;

namespace quarvo {

// The read-only lists that follow a map, a group or a collector: rows with
// an odd record number on light blue, the others on white, the selected
// cell blue with white text.
class GradeDetalhe : public QTableView {
    Q_OBJECT
public:
    GradeDetalhe(const QStringList& titulos, QWidget* pai);

    // Replaces the rows; each cell's text as given, the first cell's data the row's key.
    void preencher(const QList<QStringList>& linhas, const QList<QVariant>& chaves);
    // The key of the selected row (invalid with none).
    QVariant chaveAtual() const;
    void selecionarChave(const QVariant& chave);
    int linhas() const;
    // The column shows its texts in a fixed-pitch font (the terminal's prompts).
    void usarFonteFixa(int coluna) { colunaFixa_ = coluna; }

private:
    QStandardItemModel* modelo_;
    int colunaFixa_ = -1;
};

// A titled box holding a detail list with its buttons stacked beside it;
// the buttons are named "bt" + their caption without the mnemonic.
struct CaixaDeDetalhe {
    QGroupBox* caixa;
    GradeDetalhe* grade;
    QList<QPushButton*> botoes;
};
CaixaDeDetalhe criarCaixaDeDetalhe(QWidget* pai, const QString& titulo, const QStringList& colunas, const QStringList& botoes);

// Runs one list operation: a refusal of the rules is an information box, a
// database failure the error box with the operation's text, a line break
// and the server's text.
bool executarOperacao(QWidget* pai, const QString& prefixoDoErro, const std::function<void()>& operacao);

} // namespace quarvo
