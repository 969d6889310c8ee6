#pragma once

#include "core/terminal/ibutton.h"

#include <QDialog>

#include <optional>

class QAction;
class QLabel;

namespace quarvo {

struct Contexto;

// Waits for a key on the 1-Wire reader and shows the part of its identifier
// the terminal reports.
class TfLerIbutton : public QDialog {
    Q_OBJECT
public:
    TfLerIbutton(const QString& servidor, QWidget* pai = nullptr);
    ~TfLerIbutton() override;

    int InicioExibicao = 8;
    int TamanhoExibicao = 5;
    QString IdCompleto;
    QLabel* lbIdentificador;
    QLabel* lbAviso;
    QAction* actOk;
    QAction* actCancelar;

protected:
    void showEvent(QShowEvent* evento) override;
    void done(int resultado) override;

private:
    void lido(const QString& completo);
    void confirmar();

    QString servidor_;
    LeitorIButton* leitor_ = nullptr;
};

// The identifier of a key read on the desk (the apontador and vehicle
// windows' reader button): nothing when the user gives up.
std::optional<IdentificadorIButton> lerIButton(Contexto& contexto, QWidget* pai);

} // namespace quarvo
