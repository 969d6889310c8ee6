#pragma once

namespace vantilink {

// The exchange asked of the terminal.
enum class Modo { Teste = 1, DataHora = 2, Apagar = 3, Lista = 4, Coleta = 5 };

// Outcome numbers returned by every exchange.
inline constexpr int SemResultado = -1;
inline constexpr int Concluido = 0;
inline constexpr int SemResposta = 1;
inline constexpr int PortaIndisponivel = 2;

} // namespace vantilink
