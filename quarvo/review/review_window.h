#pragma once

#include "core/review/summary_query.h"
#include "quarvo/app/base_window.h"

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolButton;

namespace quarvo {

struct Contexto;
class ListaResumo;
class ModeloResumo;

// "Dados da coleta": the working list of collected records. The opener says
// which records it lists; the screen colours them by state, shows the
// findings of the current one, filters, and launches the check, corrections,
// the printed list, the spreadsheet and the SAP export.
class TfDadosColeta : public T_FPai {
    Q_OBJECT
public:
    explicit TfDadosColeta(Contexto& contexto, QWidget* pai = nullptr);
    ~TfDadosColeta() override;

    // Reads the records of the selection. Without days the period runs from
    // the day of the first record to the day after the last one. Throws Erro.
    void abrir(const SelecaoResumo& selecao, const QDate& primeiroDia = {}, const QDate& diaFinal = {});
    const ListaResumo& lista() const;
    int linhaAtual() const; // of the list, -1 when none
    void irParaLinha(int linhaDaLista);

    void Consistir();
    void Inserir();
    void EditarAtual();
    void IgnorarAtual();
    void ExportarExcel();
    void VisualizarRelatorio();
    void ExportarSap();
    void EscolherFiltro(DimensaoFiltro dimensao);
    void AlternarFiltros();
    // Reads the list again and returns to the same record number, shown on
    // the same grid row.
    void reconsultar();
    // After a correction of one record: the same, reading only what the
    // correction can have changed.
    void reconsultarRegistro(int idcoleta);

    // Where the spreadsheet is saved (a save dialog unless replaced) and how
    // it is opened afterwards (the desktop's program unless replaced; false
    // when nothing could open it).
    std::function<QString(const QString& nomePadrao)> escolherArquivoPlanilha;
    std::function<bool(const QString& caminho)> abrirPlanilha;
    // Record editing; true when it closed with OK.
    std::function<bool(int idcoleta, bool insercao)> editarRegistro;

    QAction* actInserir;
    QAction* actExportaExcel;
    QAction* actRelatorio;
    QAction* actConsistir;
    QAction* actExporta;
    QPushButton* btExibirFiltros;
    QLabel* lbFiltro;
    QLineEdit* edPesquisa;
    std::array<QToolButton*, QuantidadeDimensoes> botoesFiltro;
    std::array<QPlainTextEdit*, QuantidadeDimensoes> memosFiltro;
    QTableView* grade;
    ModeloResumo* modelo;
    QWidget* painelConstatacoes;
    QListWidget* gradeConstatacoes;
    QLabel* lbStatus;
    QProgressBar* progresso;

protected:
    void done(int resultado) override;

private:
    void montarFiltros();
    void montarLegenda();
    void ler();
    void atualizarConstatacoes();
    void mostrarMenu(const QPoint& onde);
    void escolherColunas();
    QString arquivoDeLayout() const;
    void gravarLayout();
    // Runs a re-read and returns to the same grid row and scroll position.
    void manterPosicao(const std::function<void()>& releitura);

    Contexto& contexto_;
    SelecaoResumo selecao_;
    QDate primeiroDia_, diaFinal_;
    FiltrosRevisao filtros_;
    bool ajustavel_;
    QWidget* areaFiltros_;
};

// Opens the review screen on a selection (the period from its records when
// no days are given) and shows it modally; a failure to read it is shown and
// no screen opens.
void abrirRevisao(Contexto& contexto, QWidget* pai, const SelecaoResumo& selecao, const QDate& primeiroDia = {}, const QDate& diaFinal = {});

} // namespace quarvo
