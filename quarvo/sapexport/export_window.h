#pragma once

#include "core/sapexport/sap_export.h"
#include "quarvo/app/base_window.h"

#include <functional>
#include <optional>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quarvo {

struct Contexto;

// "Exportar dados para SAP": prepares the pending records of a range of days
// (or the review screen's records) and exports the checked ones.
class TfExportaSAP : public T_FPai {
    Q_OBJECT
public:
    // From the main window: the user types the range of days.
    explicit TfExportaSAP(Contexto& contexto, QWidget* pai = nullptr);
    // From the review screen: exactly these records, the days shown and fixed.
    TfExportaSAP(Contexto& contexto, const QList<int>& registros, const QDate& primeiroDia, const QDate& ultimoDia, QWidget* pai = nullptr);

    void Button2Click(); // "Preparar"
    void btExportaClick(); // "Exportar"
    void ListView1DblClick();

    // Opens the record editing window for a failed row; true when it was
    // confirmed with OK.
    std::function<bool(int idcoleta)> editarRegistro;

    QLineEdit* edInicio;
    QLineEdit* edFim;
    QPushButton* Button2;
    QPushButton* btExporta;
    QTreeWidget* ListView1;
    QProgressBar* progresso;

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void montar();
    void preencherLista();
    void atualizarLinhas();
    void atualizarExportar();
    void selecionar(ComandoSelecao comando, std::optional<TipoExportacao> tipo);
    void mostrarMenu(const QPoint& onde);

    Contexto& contexto_;
    std::optional<QList<int>> registros_;
    PermissoesExportacao permissoes_;
    QList<LinhaExportacao> linhas_;
    bool preparando_ = false;
    bool ocupado_ = false;
    bool preenchendo_ = false;
};

// The review screen's "Exportar SAP": the records it lists, as (idcoleta,
// datahora) in list order. With none it only says so.
void exportarDaRevisao(Contexto& contexto, QWidget* pai, const QList<std::pair<int, QDateTime>>& registros);

} // namespace quarvo
