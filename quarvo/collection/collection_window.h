#pragma once

#include "core/collection/workflow.h"
#include "quarvo/app/base_window.h"
#include "widgets/status_memo.h"

#include <functional>
#include <memory>

namespace quarvo {

struct Contexto;

// "Coletar dados do equipamento": collect, erase, import and set the clock of
// the terminal, every step written to the status memo.
class TfColeta : public T_FPai, private StatusNoMemo<InterfaceColeta> {
    Q_OBJECT
public:
    explicit TfColeta(Contexto& contexto, QWidget* pai = nullptr);
    ~TfColeta() override;

    QPlainTextEdit* mmStatus;
    QAction* actColetar;
    QAction* actDataHora;
    QAction* actApagar;
    QAction* actImportar;

private:
    void executar(const std::function<void()>& acao);
    void mostrarStatus(const QString& linha) override;
    QString escolherArquivo() override;
    void coletaImportada(const ResultadoImportacao& resultado) override;

    Contexto& contexto_;
    std::unique_ptr<Terminal> terminal_;
    std::unique_ptr<FluxoColeta> fluxo_;
};

} // namespace quarvo
