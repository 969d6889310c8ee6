#pragma once

namespace vantilink {

// The exchange asked of the terminal.
enum class Modo { Teste = 1, DataHora = 2, Apagar = 3, Lista = 4, Coleta = 5 };

// How a collection's received stream ended.
enum class DesfechoColeta {
    NaoRecebida, // nothing came to decode (no answer, port not opened, another mode)
    Vazio, // the terminal had no records
    Gravada, // the collection file is complete on disk: the records are safe
    ErroRecepcao, // checksum or incomplete stream: the records stay on the terminal
    ErroGravacao, // the collection file could not be written: the records stay on the terminal
};

// Outcome numbers returned by every exchange.
inline constexpr int SemResultado = -1;
inline constexpr int Concluido = 0;
inline constexpr int SemResposta = 1;
inline constexpr int PortaIndisponivel = 2;

} // namespace vantilink
