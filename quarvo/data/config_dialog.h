#pragma once

#include "core/config/system_setup.h"
#include "quarvo/app/base_window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace quarvo {

// "Configurações do sistema": where the database server is and how to reach
// it. Always starts from its initial values, never from the file.
class TfConfigSistema : public T_FPai {
    Q_OBJECT
public:
    TfConfigSistema(const SessaoAtual& sessao, QWidget* pai = nullptr);
    OpcoesConfiguracao opcoes() const;
    void accept() override;

    QLineEdit* edhost;
    QLineEdit* edbase;
    QComboBox* cbbanco;
    QLineEdit* Ed_Porta;
    QCheckBox* CheckBox1;
    QLineEdit* EdUsuario;
    QLineEdit* EdSenha;
    QLabel* avisoDaConta;
};

} // namespace quarvo
