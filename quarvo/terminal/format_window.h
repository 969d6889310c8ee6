#pragma once

#include "core/terminal/config_transfer.h"
#include "core/terminal/formatting.h"
#include "quarvo/app/base_window.h"

#include <memory>

class QLabel;

namespace quarvo {

struct Contexto;
class Terminal;

// Empties a terminal on the given port: its records go to a safety copy
// first, then it is erased and given a blank configuration.
class TfFormatar : public T_FPai, private InterfaceFormatacao {
    Q_OBJECT
public:
    TfFormatar(Contexto& contexto, int porta, QWidget* pai = nullptr);
    ~TfFormatar() override;

    Formatacao& formatacao() { return formatacao_; }
    EnvioConfiguracao* envio() const { return envio_; }

    void formatar();

protected:
    void reject() override;

private:
    void informar(const QString& texto) override;
    void mostrarErro(const QString& texto) override;
    void aguardar(int ms) override;
    void aguardandoPorta(const QString& texto) override;
    void etapa(const QString& texto) override;
    void respostaDoTerminal(EnvioConfiguracao::Desfecho desfecho);

    Contexto& contexto_;
    int porta_;
    std::unique_ptr<Terminal> terminal_;
    Formatacao formatacao_;
    EnvioConfiguracao* envio_;
    QLabel* andamento_;
};

} // namespace quarvo
