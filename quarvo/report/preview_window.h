#pragma once

#include "core/report/report.h"

#include <QDialog>

class QAction;
class QLabel;
class QScrollArea;
class QSpinBox;

namespace quarvo {

struct Contexto;
struct RelatorioDeCadastro;
class VisaoDaPagina;

// The preview of a report: one page at a time, fitted to the window when it
// opens; zoom, page navigation, printing, saving as PDF and "Enviar email".
class TfVisualizaRelatorio : public QDialog {
    Q_OBJECT
public:
    TfVisualizaRelatorio(Contexto& contexto, Relatorio relatorio, QWidget* pai = nullptr);
    ~TfVisualizaRelatorio() override;

    const Relatorio& relatorio() const { return relatorio_; }
    VisaoDaPagina* visao() const { return visao_; }
    QSpinBox* edPagina;
    QAction* actAjustar;
    QAction* actAumentar;
    QAction* actDiminuir;
    QAction* actPrimeira;
    QAction* actAnterior;
    QAction* actProxima;
    QAction* actUltima;
    QAction* actImprimir;
    QAction* actSalvarPdf;
    QAction* btEnviaEmail;

    void irPara(int pagina);
    void ajustarAPagina();
    // Writes the PDF with a cancellable progress box; false when cancelled
    // or failed (the user saw why).
    bool gravarPdf(const QString& caminho);
    void EnviarEmail();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void zoom(double fator);
    void imprimir();
    void salvarPdf();

    Contexto& contexto_;
    Relatorio relatorio_;
    QScrollArea* rolagem_;
    VisaoDaPagina* visao_;
    QLabel* total_;
    bool ajustada_ = false;
};

// Opens a registration report from its menu action: loads it, and shows the
// preview, or the message of an empty code-and-description report.
void visualizarRelatorioDeCadastro(Contexto& contexto, const RelatorioDeCadastro& relatorio, QWidget* pai);

} // namespace quarvo
