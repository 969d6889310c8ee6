#include <vantilink/exchange.h>
#include <vantilink/vantilink.h>

namespace {

int32_t executar(vantilink::Modo modo, int32_t porta, const char* texto)
{
    try {
        vantilink::Pedido pedido{modo, porta, texto ? QString::fromLocal8Bit(texto) : QString(), {}};
        return vantilink::executarTroca(pedido);
    } catch (...) {
        return vantilink::SemResultado;
    }
}

} // namespace

extern "C" {

int32_t QV_TestarCom(int32_t porta)
{
    return executar(vantilink::Modo::Teste, porta, nullptr);
}

// The terminal is always set to the computer's clock when it answers; the
// text is accepted for compatibility with existing callers.
int32_t QV_Datahora(int32_t porta, const char* dataHora)
{
    return executar(vantilink::Modo::DataHora, porta, dataHora);
}

int32_t QV_Apagar(int32_t porta)
{
    return executar(vantilink::Modo::Apagar, porta, nullptr);
}

int32_t QV_EnviaLista(int32_t porta, const char* arquivoLista)
{
    return executar(vantilink::Modo::Lista, porta, arquivoLista);
}

int32_t QV_Coletar(int32_t porta, const char* arquivoColeta)
{
    return executar(vantilink::Modo::Coleta, porta, arquivoColeta);
}

} // extern "C"
