/*
 * Runs each terminal operation as one library exchange, told apart by its mode and its text
 * argument, with mostrar_ passed to each. A collection also leaves its outcome behind for
 * recepcaoFalhou().
 */
#include "core/link/terminal_link.h"

#include <vantilink/exchange.h>
#include <vantilink/ports.h>

namespace quarvo {

int TerminalVantilink::coletar(int porta, const QString& arquivo)
{
    const vantilink::ResultadoTroca r = vantilink::executarTrocaComDesfecho({vantilink::Modo::Coleta, porta, arquivo, {}}, mostrar_);
    // Assigned on every collection, so a good one clears an earlier failure; erasing or setting
    // the clock leaves it alone.
    recepcaoFalhou_ = r.coleta == vantilink::DesfechoColeta::ErroRecepcao || r.coleta == vantilink::DesfechoColeta::ErroGravacao;
    return r.resultado;
}

int TerminalVantilink::apagar(int porta)
{
    return vantilink::executarTroca({vantilink::Modo::Apagar, porta, {}, {}}, mostrar_);
}

QString TerminalVantilink::dispositivo(int porta) const
{
    return vantilink::caminhoPorta(porta, vantilink::pastaDoPrograma());
}

QString TerminalVantilink::faltaDePermissao(int porta) const
{
    return vantilink::faltaDePermissao(porta, vantilink::pastaDoPrograma());
}

int TerminalVantilink::acertarDataHora(int porta, const QString& dataHora)
{
    return vantilink::executarTroca({vantilink::Modo::DataHora, porta, dataHora, {}}, mostrar_);
}

} // namespace quarvo
