#pragma once

#include "export.h"
#include "modes.h"

#include <QString>

#include <functional>

namespace vantilink {

struct Pedido {
    Modo modo;
    int porta = 1;
    QString arquivo; // collection file to write, or list file to send
    QString pastaPrograma; // where vantilink.ini is looked up first; empty: pastaDoPrograma()
};

// Receives every status line of the exchange (accents already replaced).
using ReceptorMensagens = std::function<void(const QString&)>;

// Runs one exchange to its end and returns its outcome number. With a Qt GUI
// application the link window is shown; otherwise the exchange runs in a
// local event loop (creating the Qt core application when the host has none)
// and the status lines go to the receiver, or to standard error without one.
VANTILINK_API int executarTroca(const Pedido& pedido, const ReceptorMensagens& receptor = {});

// The outcome number and, for a collection, why its stream ended as it did:
// a caller can tell an empty terminal from a reception error, which the
// outcome number (0 for both) does not.
struct ResultadoTroca {
    int resultado = -1;
    DesfechoColeta coleta = DesfechoColeta::NaoRecebida;
};
VANTILINK_API ResultadoTroca executarTrocaComDesfecho(const Pedido& pedido, const ReceptorMensagens& receptor = {});

} // namespace vantilink
