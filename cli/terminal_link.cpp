/*
 * Runs each terminal operation as one vantilink exchange on the given port, passing mostrar_ along
 * and returning the exchange's integer result unchanged for the caller to interpret.
 */
#include "cli/terminal_link.h"

#include <vantilink/exchange.h>

namespace quarvo {

int TerminalVantilink::coletar(int porta, const QString& arquivo)
{
    return vantilink::executarTroca({vantilink::Modo::Coleta, porta, arquivo, {}}, mostrar_);
}

int TerminalVantilink::apagar(int porta)
{
    return vantilink::executarTroca({vantilink::Modo::Apagar, porta, {}, {}}, mostrar_);
}

int TerminalVantilink::acertarDataHora(int porta, const QString& dataHora)
{
    return vantilink::executarTroca({vantilink::Modo::DataHora, porta, dataHora, {}}, mostrar_);
}

} // namespace quarvo
