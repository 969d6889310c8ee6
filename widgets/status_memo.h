#pragma once

#include "widgets/event_wait.h"
#include "widgets/messages.h"

#include <QPlainTextEdit>

namespace quarvo {

// The read-only fixed-pitch memo where a terminal window writes its steps.
QPlainTextEdit* criarMemoDeStatus(QWidget* pai);

// A window's side of the status interface (InterfaceDeStatus or one derived
// from it): lines into its memo, boxes over the window, pauses that keep it
// painting. The window sets both pointers when it builds itself.
template <class Interface> class StatusNoMemo : public Interface {
protected:
    QWidget* janelaDoStatus = nullptr;
    QPlainTextEdit* memoDoStatus = nullptr;

    void limparStatus() override { memoDoStatus->clear(); }
    void mostrarStatus(const QString& linha) override { memoDoStatus->appendPlainText(linha); }
    void informar(const QString& texto) override { quarvo::informar(janelaDoStatus, texto); }
    void mostrarErro(const QString& texto) override { quarvo::mostrarErro(janelaDoStatus, texto); }
    void aguardar(int ms) override { aguardarProcessandoEventos(ms); }
};

} // namespace quarvo
