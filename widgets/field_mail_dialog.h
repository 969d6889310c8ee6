#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace quarvo {

class ArquivoIni;

// The field program's "Configurar servidor de email": the MAIL section of
// its settings file. "&Gravar" writes and closes; "&Fechar" closes.
class TfConfigEmail : public QDialog {
    Q_OBJECT
public:
    TfConfigEmail(ArquivoIni& ini, const QString& tituloDoPrograma, QWidget* pai = nullptr);

    QLineEdit* edServidor;
    QLineEdit* edUsuario;
    QLineEdit* edSenha;
    QLineEdit* edEmail;
    QLineEdit* edNome;
    QPlainTextEdit* mmPara;
    QCheckBox* ckAutenticar;
    QCheckBox* ckVerificarCertificado;
    QCheckBox* ckPermitirSemTls;
    QAction* actGravar;
    QAction* actFechar;

private:
    void gravar();

    ArquivoIni& ini_;
};

} // namespace quarvo
