/*
 * Sends one message on a worker thread while the caller waits in a local event loop, so the
 * windows go on repainting. The outcome returns as a text, kept in falha_, where empty means sent.
 */
#include "quarvo/mail/email_sending.h"

#include "quarvo/app/messages.h"
#include "core/errors.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace quarvo {

ThEnviaEmail::ThEnviaEmail(MensagemEmail mensagem, bool mostrarResultado)
    : mensagem_(std::move(mensagem)), mostrarResultado_(mostrarResultado)
{
}

bool ThEnviaEmail::enviar(QWidget* pai)
{
    QFutureWatcher<QString> vigia;
    QEventLoop espera;
    QObject::connect(&vigia, &QFutureWatcher<QString>::finished, &espera, &QEventLoop::quit);
    // The worker gets its own copy of the message.
    vigia.setFuture(QtConcurrent::run([m = mensagem_]() -> QString {
        try {
            EnviarEmail(m);
            return {};
        } catch (const Erro& erro) {
            // An error without text needs a substitute, or it would count as sent.
            return erro.mensagem().isEmpty() ? QStringLiteral("Falha sem descrição.") : erro.mensagem();
        }
    }));
    // Clicks and keys stay held back while waiting.
    if (!vigia.isFinished())
        espera.exec(QEventLoop::ExcludeUserInputEvents);
    falha_ = vigia.result();
    if (mostrarResultado_) {
        if (falha_.isEmpty())
            informar(pai, MensagemEmailEnviado);
        else
            mostrarErroComDetalhes(pai, MensagemEmailNaoEnviado, falha_);
    }
    return falha_.isEmpty();
}

} // namespace quarvo
