#pragma once

#include "core/mail/smtp_sender.h"

class QWidget;

namespace quarvo {

// The sender of both programs: sends one message on a worker thread while
// the calling window keeps repainting, then, when asked, reports the outcome
// in a box ("Email enviado com sucesso!" or the failure box, with the reason
// in its details). A failure is not passed on.
class ThEnviaEmail {
public:
    ThEnviaEmail(MensagemEmail mensagem, bool mostrarResultado);

    // True when the message was sent.
    bool enviar(QWidget* pai);
    const QString& falha() const { return falha_; }

private:
    MensagemEmail mensagem_;
    bool mostrarResultado_;
    QString falha_;
};

inline const QString MensagemEmailEnviado = QStringLiteral("Email enviado com sucesso!");
inline const QString MensagemEmailNaoEnviado = QStringLiteral("Não foi possível enviar o email! Verifique as configurações com o Administrador");

} // namespace quarvo
