#pragma once

#include "core/progress.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>

class QProgressBar;
class QWidget;

namespace quarvo {

class Conexao;

// Runs trabalho on a thread of its own, over a connection of its own to the
// same database as the window's, while the windows repaint and drop the
// user's input (EntradaBloqueada). The window's connection commits first: a
// lock or a snapshot it held would make the run wait on it, or the window
// read the rows as they were before the run. The work's exception is
// rethrown here.
void executarForaDaTela(Conexao& daJanela, const std::function<void(Conexao&)>& trabalho);
// The same for work without the database; livre is a window open already
// that keeps taking input (the run's progress box).
void executarForaDaTela(const std::function<void()>& trabalho, QWidget* livre = nullptr);

// From the work's thread, runs f on the windows' thread and waits for its
// result (a status line, a question, a chosen file); on the windows' thread
// it simply runs f.
template <typename F> auto naTela(F&& f) -> std::invoke_result_t<F&>
{
    using Resultado = std::invoke_result_t<F&>;
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        return f();
    if constexpr (std::is_void_v<Resultado>) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&f] { f(); }, Qt::BlockingQueuedConnection);
    } else {
        Resultado resultado{};
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { resultado = f(); }, Qt::BlockingQueuedConnection);
        return resultado;
    }
}

// A run's progress on a bar while the run goes on another thread: the work
// counts, the bar follows the counts a few times a second (per record, a
// call across threads would cost more than the record).
class ProgressoNaBarra {
public:
    explicit ProgressoNaBarra(QProgressBar* barra, const QString& enquantoNaoContou = {});
    ~ProgressoNaBarra();
    ProgressoNaBarra(const ProgressoNaBarra&) = delete;
    ProgressoNaBarra& operator=(const ProgressoNaBarra&) = delete;

    // For the work: safe to call from its thread.
    Acompanhamento acompanhamento();
    // The run is over: the bar shows it full.
    void concluir();

private:
    struct Estado;
    std::shared_ptr<Estado> estado_;
};

} // namespace quarvo
