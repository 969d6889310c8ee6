#pragma once

#include "core/terminal_tables/map_items.h"
#include "quarvo/app/base_window.h"

class QComboBox;
class QLineEdit;

namespace quarvo {

// One prompt of a map: where the terminal takes the value from, the 8
// characters it shows, and what the value means.
class TfAddAponta : public T_FPai {
    Q_OBJECT
public:
    TfAddAponta(const SessaoAtual& sessao, QWidget* pai = nullptr);

    void preencher(const ApontamentoMapa& item);
    DadosApontamento dados() const;

    QComboBox* cbOrigemColetor;
    QLineEdit* edMensagem;
    QComboBox* cbOrigemSistema;

private:
    void confirmar();
};

} // namespace quarvo
