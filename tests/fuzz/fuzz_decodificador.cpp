// The collection stream decoder fed with arbitrary bytes: whatever a
// terminal or a noisy line sends must end in a verdict, never in a crash,
// an overflow or undefined behaviour.
#include "devicelink/collection/stream_decoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho)
{
    using Situacao = vantilink::ColetaDecodificada::Situacao;
    const QByteArray fluxo(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    const vantilink::ColetaDecodificada coleta = vantilink::decodificarColeta(fluxo, 20);
    // A stream the decoder accepts gives whole CR LF lines and nothing else.
    if (coleta.situacao == Situacao::Valida && !coleta.conteudo.isEmpty() && !coleta.conteudo.endsWith("\r\n"))
        __builtin_trap();
    if (coleta.situacao != Situacao::Valida && !coleta.conteudo.isEmpty())
        __builtin_trap();
    if (vantilink::textoRecebido(fluxo).size() != 3 * fluxo.size())
        __builtin_trap();
    return 0;
}
