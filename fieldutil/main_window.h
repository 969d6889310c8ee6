#pragma once

#include "core/base/ini_file.h"
#include "fieldutil/field_collection.h"
#include "fieldutil/field_settings.h"
#include "widgets/status_memo.h"

#include <QDialog>

#include <memory>

class QAction;
class QComboBox;

namespace quarvo {
class Terminal;
}

namespace fieldcol {

// The field program's one window: collects the terminal on the chosen
// port into BACKUP/, sets its clock and opens the e-mail window.
class TfmMain : public QDialog, private quarvo::StatusNoMemo<InterfaceCampo> {
    Q_OBJECT
public:
    // pastaPrograma: where sistema.ini, COLETA.txt and BACKUP/ live.
    TfmMain(QString pastaPrograma, std::unique_ptr<quarvo::Terminal> terminal, QWidget* pai = nullptr);
    ~TfmMain() override;

    QPlainTextEdit* mmStatus;
    QComboBox* cbPortaSerial;
    QAction* actColetar;
    QAction* actDataHora;
    QAction* actEnviarEmail;
    QAction* actFechar;
    int PortaSelecionada = 1;

protected:
    void closeEvent(QCloseEvent* evento) override;
    void reject() override;

private:
    void preencherPortas();
    void escolherPorta(int linha);
    // Runs one action with every control disabled until it ends.
    void executar(const std::function<void()>& acao);
    void enviarEmail();

    QString escolherDestino() override;
    bool escolherOutraVez(const QString& arquivoMantido) override;

    QString pastaPrograma_;
    quarvo::ArquivoIni ini_;
    std::unique_ptr<quarvo::Terminal> terminal_;
    ColetaDeCampo coleta_;
    bool ocupado_ = false;
};

} // namespace fieldcol
