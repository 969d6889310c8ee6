#include <vantilink/exchange.h>

#include "devicelink/transport/link_session.h"

#include <QCoreApplication>

namespace vantilink {

namespace {

// A host that knows nothing of Qt (a plain C program) still needs an
// application object for the event loop, timers and the serial port. It is
// created once, on the first call, and lives as long as the process.
void garantirAplicacao()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char nome[] = "vantilink";
    static char* argv[] = {nome, nullptr};
    new QCoreApplication(argc, argv);
}

} // namespace

int executarTroca(const Pedido& pedido, const ReceptorMensagens& receptor)
{
    return executarTrocaComDesfecho(pedido, receptor).resultado;
}

ResultadoTroca executarTrocaComDesfecho(const Pedido& pedido, const ReceptorMensagens& receptor)
{
    garantirAplicacao();
    LinkSession sessao(pedido, receptor);
    const int resultado = sessao.executar();
    return {resultado, sessao.desfechoColeta()};
}

} // namespace vantilink
