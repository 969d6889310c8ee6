/*
 * Sends a message on a worker thread while a nested event loop keeps the calling thread's windows
 * painting, so enviar returns only when the sending has ended. The outcome travels as a string,
 * empty for success, from the worker through the future into falha_. Large attachments add a
 * progress box, fed by a callback placed in the message before the worker takes its copy.
 */
#include "widgets/email_sending.h"

#include "core/base/errors.h"
#include "widgets/messages.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace quarvo {

ThEnviaEmail::ThEnviaEmail(MensagemEmail mensagem, bool mostrarResultado) : mensagem_(std::move(mensagem)), mostrarResultado_(mostrarResultado) {}

namespace {

// Attachments from this size on show how far the upload went.
constexpr qint64 AnexosGrandes = 512 * 1024;

// A file that does not exist counts as 0 bytes here; it raises no error at this point.
qint64 tamanhoDosAnexos(const QStringList& anexos)
{
    qint64 total = 0;
    for (const QString& anexo : anexos)
        total += QFileInfo(anexo).size();
    return total;
}

} // namespace

bool ThEnviaEmail::enviar(QWidget* pai)
{
    std::unique_ptr<QProgressDialog> andamento;
    if (const qint64 anexos = tamanhoDosAnexos(mensagem_.anexos); anexos >= AnexosGrandes) {
        // The null button text leaves the box without a cancel button.
        andamento = std::make_unique<QProgressDialog>(QStringLiteral("Enviando email..."), QString(), 0, 100, pai);
        andamento->setWindowModality(Qt::WindowModal);
        andamento->setMinimumDuration(0);
        andamento->setValue(0);
        QPointer<QProgressDialog> alvo = andamento.get();
        // Base64 makes the upload about 4/3 of the files until the sender knows its size.
        const qint64 estimado = anexos * 4 / 3;
        // The sending runs on the worker thread, so the callback posts the percentage to the box's
        // own thread and does not touch the widget directly.
        mensagem_.progresso = [alvo, estimado](qint64 enviados, qint64 total) {
            const qint64 base = total > 0 ? total : estimado;
            // With 3,000,000 bytes of files the estimate is 4,000,000, so 1,000,000 sent shows 25.
            // The cap at 100 covers an estimate that proves too small.
            const int porCento = int(std::min<qint64>(100, enviados * 100 / std::max<qint64>(1, base)));
            QMetaObject::invokeMethod(
                alvo,
                [alvo, porCento] {
                    if (alvo)
                        alvo->setValue(porCento);
                },
                Qt::QueuedConnection);
        };
    }
    QFutureWatcher<QString> vigia;
    QEventLoop espera;
    QObject::connect(&vigia, &QFutureWatcher<QString>::finished, &espera, &QEventLoop::quit);
    vigia.setFuture(QtConcurrent::run([m = mensagem_]() -> QString {
        try {
            EnviarEmail(m);
            return {};
        } catch (const Erro& erro) {
            // Empty text means success to the caller, so a failure without a message needs a
            // sentence of its own.
            return erro.mensagem().isEmpty() ? QStringLiteral("Falha sem descrição.") : erro.mensagem();
        }
    }));
    if (!vigia.isFinished())
        espera.exec(QEventLoop::ExcludeUserInputEvents);
    falha_ = vigia.result();
    andamento.reset();
    // The callback is tied to the box just destroyed; a later call with small attachments would
    // otherwise carry it along.
    mensagem_.progresso = nullptr;
    if (mostrarResultado_) {
        if (falha_.isEmpty())
            informar(pai, MensagemEmailEnviado);
        else
            mostrarErroComDetalhes(pai, MensagemEmailNaoEnviado, falha_);
    }
    return falha_.isEmpty();
}

} // namespace quarvo
