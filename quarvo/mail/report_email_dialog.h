#pragma once

#include "quarvo/app/base_window.h"

#include <functional>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace quarvo {

// "Enviar email": recipients, subject and message for the attachments the
// caller lists, sent with the settings of cfgmail.cfg.
class TfEnviaEmailRelatorio : public T_FPai {
    Q_OBJECT
public:
    TfEnviaEmailRelatorio(const SessaoAtual& sessao, const QString& assunto, const QStringList& anexos, QWidget* pai = nullptr);

    QLineEdit* edDestinatarios;
    QLineEdit* edAssunto;
    QPlainTextEdit* mmMensagem;
    QListWidget* lbAnexos;
    QAction* actConfigurar;
    QAction* actEnviar;

private:
    void Enviar();
    void Configurar();

    const SessaoAtual& sessao_;
    QStringList anexos_;
};

// What the preview's "Enviar email" does, for the composer to hand to it.
void enviarPorEmail(const SessaoAtual& sessao, QWidget* pai, const QString& assunto, const std::function<QString()>& anexo);

} // namespace quarvo
