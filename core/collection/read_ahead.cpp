/*
 * Reads rows on a second thread and hands them over in batches, so the caller can work on one
 * while the next is prepared. The reader queues each batch with entregar; the caller takes it with
 * proximo and may give it back with devolver, which leaves freeing it to the reader while that
 * still runs. One mutex and one condition variable guard the queue, the returned batches, the end
 * flag and the error.
 */
#include "core/collection/read_ahead.h"

namespace quarvo {

LeituraAntecipada::LeituraAntecipada(std::size_t linhasPorLote, std::function<void(const Status&, const CadaLinha&)> ler, bool prepararCarga)
    : linhasPorLote_(linhasPorLote), prepararCarga_(prepararCarga)
{
    leitor_ = std::thread([this, ler = std::move(ler)] {
        Lote atual;
        std::exception_ptr erro;
        try {
            ler([&](const QString& linha) { atual.status.append(linha); },
                [&](Linha&& linha) {
                    if (atual.linhas.linhas.isEmpty())
                        atual.linhas.linhas.reserve(qsizetype(linhasPorLote_));
                    atual.linhas.linhas.append(QVariantList(std::make_move_iterator(linha.begin()), std::make_move_iterator(linha.end())));
                    if (std::size_t(atual.linhas.linhas.size()) >= linhasPorLote_)
                        entregar(std::exchange(atual, {}));
                });
            entregar(std::move(atual));
        } catch (const Interrompida&) {
        } catch (...) {
            erro = std::current_exception();
        }
        // Status lines of a failed reading still precede its error.
        const std::lock_guard trava(mutex_);
        // Pushed without waiting for room, so the queue may exceed LotesAFrente by one here.
        if (erro && (!atual.linhas.linhas.isEmpty() || !atual.status.isEmpty()))
            prontos_.push_back(std::move(atual));
        erro_ = erro;
        terminou_ = true;
        mudou_.notify_all();
    });
}

LeituraAntecipada::~LeituraAntecipada()
{
    {
        const std::lock_guard trava(mutex_);
        interromper_ = true;
    }
    mudou_.notify_all();
    // The reader notices the interruption only at its next entregar, so this can wait until then.
    // The thread uses the members and must end before they are destroyed.
    leitor_.join();
}

void LeituraAntecipada::entregar(Lote&& lote)
{
    if (prepararCarga_)
        prepararTextoDeCarga(lote.linhas, TotalColunas);
    // Declared outside the lock's scope, so the returned batches are freed after the mutex is
    // released.
    std::vector<Lote> liberar;
    {
        std::unique_lock trava(mutex_);
        mudou_.wait(trava, [&] { return interromper_ || prontos_.size() < LotesAFrente; });
        if (interromper_)
            throw Interrompida{};
        prontos_.push_back(std::move(lote));
        liberar.swap(devolvidos_);
    }
    mudou_.notify_all();
}

void LeituraAntecipada::devolver(Lote&& lote)
{
    Lote liberar = std::move(lote);
    const std::lock_guard trava(mutex_);
    // Once the reading ended, nobody else would free it: it goes here.
    if (!terminou_)
        devolvidos_.push_back(std::move(liberar));
}

std::optional<LeituraAntecipada::Lote> LeituraAntecipada::proximo()
{
    std::unique_lock trava(mutex_);
    mudou_.wait(trava, [&] { return !prontos_.empty() || terminou_; });
    if (!prontos_.empty()) {
        Lote lote = std::move(prontos_.front());
        prontos_.pop_front();
        mudou_.notify_all();
        return lote;
    }
    // Reached only with an empty queue, so batches read before the failure come first. The
    // exchange clears the error: it is thrown once, and a later call returns nullopt.
    if (erro_)
        std::rethrow_exception(std::exchange(erro_, nullptr));
    return std::nullopt;
}

} // namespace quarvo
