/*
 * Runs long work on a second thread while a local event loop keeps the windows alive, then hands
 * the work's exception back to the caller. The database overload wraps the plain one and gives the
 * work its own connection. Progress is pulled, not pushed: the work changes counters in a shared
 * state, and a timer on the windows' thread copies them to the bar.
 */
#include "quarvo/app/background_run.h"

#include "core/db/connection.h"
#include "quarvo/app/progress_bar.h"
#include "widgets/input_block.h"

#include <QEventLoop>
#include <QMutex>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QUuid>

#include <exception>

namespace quarvo {

void executarForaDaTela(const std::function<void()>& trabalho, QWidget* livre)
{
    std::exception_ptr falha;
    const EntradaBloqueada bloqueio(livre);
    QEventLoop laco;
    std::unique_ptr<QThread> linha(QThread::create([&] {
        try {
            trabalho();
        } catch (...) {
            // An exception leaving the thread's function would end the program, so it is carried
            // across and rethrown after the join.
            falha = std::current_exception();
        }
    }));
    // Queued, so that a thread ending before laco.exec() still stops the loop: the quit waits as a
    // posted event instead of being lost.
    QObject::connect(linha.get(), &QThread::finished, &laco, &QEventLoop::quit, Qt::QueuedConnection);
    linha->start();
    laco.exec();
    // finished comes slightly before the thread has really ended. Waiting makes falha ready to
    // read and the QThread fit to be destroyed.
    linha->wait();
    if (falha)
        std::rethrow_exception(falha);
}

void executarForaDaTela(Conexao& daJanela, const std::function<void(Conexao&)>& trabalho)
{
    // Every save commits at once, so what the window's transaction holds is
    // a read snapshot or a lock; committing (not rolling back) keeps
    // whatever else it may hold.
    if (daJanela.aberta())
        daJanela.commit();
    // Copied on the window's thread, so the work's thread does not touch daJanela.
    const ParametrosConexao parametros = daJanela.parametros();
    const bool autoCommit = daJanela.autoCommit();
    executarForaDaTela([&] {
        Conexao propria(QStringLiteral("execucao-") + QUuid::createUuid().toString(QUuid::Id128));
        propria.abrir(parametros);
        propria.definirAutoCommit(autoCommit);
        trabalho(propria);
    });
}

// The counts are atomic because two threads use them; the text needs trava. A total of -1 means
// not counted yet.
struct ProgressoNaBarra::Estado {
    QPointer<QProgressBar> barra;
    std::atomic<int> total{-1};
    std::atomic<int> passos{0};
    QMutex trava;
    QString aguardando; // under trava
    bool aguardandoMudou = false;
    QTimer relogio;

    void mostrar()
    {
        if (!barra)
            return;
        {
            QMutexLocker travado(&trava);
            if (aguardandoMudou) {
                aguardandoMudou = false;
                barra->setTextVisible(true);
                barra->setFormat(aguardando);
            }
        }
        const int t = total.load();
        if (t < 0)
            return;
        // A range of 0 to 0 would show Qt's busy bar, so a total of 0 becomes 1. With total 200
        // and 50 steps the bar shows 25%; extra steps stop at the maximum.
        if (barra->maximum() != qMax(t, 1))
            barra->setRange(0, qMax(t, 1));
        barra->setFormat(QStringLiteral("%p%"));
        barra->setValue(qMin(passos.load(), barra->maximum()));
    }
};

ProgressoNaBarra::ProgressoNaBarra(QProgressBar* barra, const QString& enquantoNaoContou) : estado_(std::make_shared<Estado>())
{
    estado_->barra = barra;
    barra->setRange(0, 1);
    barra->setValue(0);
    if (!enquantoNaoContou.isEmpty()) {
        barra->setTextVisible(true);
        barra->setFormat(enquantoNaoContou);
    }
    estado_->relogio.setInterval(100);
    // The timer belongs to Estado, so capturing the shared_ptr here would make the state keep
    // itself alive.
    QObject::connect(&estado_->relogio, &QTimer::timeout, [estado = estado_.get()] { estado->mostrar(); });
    estado_->relogio.start();
}

ProgressoNaBarra::~ProgressoNaBarra() = default;

Acompanhamento ProgressoNaBarra::acompanhamento()
{
    // Weak, so callbacks kept after the ProgressoNaBarra is gone do nothing.
    std::weak_ptr<Estado> fraco = estado_;
    return {[fraco](int total) {
                if (const auto e = fraco.lock()) {
                    e->passos = 0;
                    e->total = total;
                }
            },
            [fraco] {
                if (const auto e = fraco.lock())
                    ++e->passos;
            },
            [fraco](const QString& texto) {
                if (const auto e = fraco.lock()) {
                    QMutexLocker travado(&e->trava);
                    e->aguardando = texto;
                    e->aguardandoMudou = true;
                }
            }};
}

void ProgressoNaBarra::concluir()
{
    // The last mostrar picks up counts made since the previous 100 ms tick.
    estado_->relogio.stop();
    estado_->mostrar();
    if (estado_->barra) {
        estado_->barra->setFormat(QStringLiteral("%p%"));
        concluirBarra(estado_->barra);
    }
}

} // namespace quarvo
