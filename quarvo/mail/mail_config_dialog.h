#pragma once

#include "quarvo/app/base_window.h"

class QCheckBox;
class QLineEdit;

namespace quarvo {

// "Configurações de envio de email": the sender settings of cfgmail.cfg in
// the program folder. OK writes them and closes with OK only when written.
class TfConfigMail : public T_FPai {
    Q_OBJECT
public:
    TfConfigMail(const SessaoAtual& sessao, QWidget* pai = nullptr);

    QLineEdit* edNome;
    QLineEdit* edEmail;
    QLineEdit* edSmtp;
    QLineEdit* edUsuario;
    QLineEdit* edSenha;
    QCheckBox* ckAutenticacao;
    QCheckBox* ckVerificarCertificado;
    QCheckBox* ckPermitirSemTls;

private:
    void gravar();

    QString pasta_;
};

} // namespace quarvo
