#pragma once

// The apontamentos of a collection file read in a thread of their own, a
// batch or two ahead of the writing: the server stores one batch while the
// next is parsed.
#include "core/db/bulk_writer.h"
#include "core/parser/import_parser.h"

#include <QStringList>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace quarvo {

class LeituraAntecipada {
public:
    // What one batch of reading gave: its rows (prepared, where asked, for
    // a local load) and, in order, the status lines the reading produced,
    // for the caller's thread to show.
    struct Lote {
        LoteDeLinhas linhas;
        QStringList status;
    };
    using Status = std::function<void(const QString&)>;
    using CadaLinha = std::function<void(Linha&&)>;

    // Starts ler in its own thread. ler must touch nothing the caller's
    // thread changes meanwhile; it reports through the two functions given.
    // With prepararCarga, each batch's text for a local load is prepared in
    // that thread too.
    LeituraAntecipada(std::size_t linhasPorLote, std::function<void(const Status&, const CadaLinha&)> ler, bool prepararCarga);
    // Stops the reading if it has not ended and waits for its thread.
    ~LeituraAntecipada();
    LeituraAntecipada(const LeituraAntecipada&) = delete;
    LeituraAntecipada& operator=(const LeituraAntecipada&) = delete;

    // The next batch, waiting for it; nullopt once the reading ended. An
    // exception of the reading is thrown here, after the batches before it.
    std::optional<Lote> proximo();
    // Hands a written batch back: the reading thread frees it, so the
    // caller's thread goes straight on to the next batch.
    void devolver(Lote&& lote);

private:
    struct Interrompida {};
    void entregar(Lote&& lote);

    static constexpr std::size_t LotesAFrente = 2;
    std::size_t linhasPorLote_;
    bool prepararCarga_;
    std::mutex mutex_;
    std::condition_variable mudou_;
    std::deque<Lote> prontos_;
    std::vector<Lote> devolvidos_;
    bool terminou_ = false;
    bool interromper_ = false;
    std::exception_ptr erro_;
    std::thread leitor_;
};

} // namespace quarvo
