#pragma once

#include <QDialog>
#include <QStringList>

class QAction;
class QLineEdit;
class QTreeWidget;
class QToolButton;

namespace quarvo {
class ArquivoIni;
class CampoData;
} // namespace quarvo

namespace fieldcol {

// "Enviar coletas por email": the kept collections, filtered by collector
// and period, chosen into a second list and sent as attachments.
class TfEnviaColetas : public QDialog {
    Q_OBJECT
public:
    TfEnviaColetas(QString pastaPrograma, quarvo::ArquivoIni& ini, QWidget* pai = nullptr);

    QLineEdit* edColetor;
    quarvo::CampoData* edIni;
    quarvo::CampoData* edFim;
    QToolButton* btFiltrar;
    QTreeWidget* lvArqDisp;
    QTreeWidget* lvArqAEnviar;
    QToolButton* btAdicionar;
    QToolButton* btRemover;
    QToolButton* btAdicionarTodos;
    QToolButton* btRemoverTodos;
    QAction* actConfigurar;
    QAction* actEnviar;
    QAction* actFechar;

    const QStringList& escolhidos() const { return escolhidos_; }

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void filtrar();
    void adicionar(const QStringList& caminhos);
    void remover(const QStringList& caminhos);
    void mostrarEscolhidos();
    void enviar();
    void configurar();

    QString pastaPrograma_;
    quarvo::ArquivoIni& ini_;
    QStringList escolhidos_;
};

} // namespace fieldcol
