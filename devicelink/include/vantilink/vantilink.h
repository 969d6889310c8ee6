/* The five exchanges with a Vantilo terminal. Each call runs one whole
 * exchange (in a small window when the host is a Qt GUI program, without
 * one otherwise), blocks until it is over and returns its outcome:
 *   -1 no outcome, 0 done, 1 the terminal did not answer in time,
 *    2 the serial port could not be opened.
 * Port numbers are the "COM" numbers; see vantilink/ports.h for how they map
 * to devices. Text arguments are 8-bit strings in the local encoding and are
 * copied at once. Calls must not overlap. */
#ifndef VANTILINK_VANTILINK_H
#define VANTILINK_VANTILINK_H

#include <stdint.h>

#include "export.h"

#ifdef __cplusplus
extern "C" {
#endif

VANTILINK_API int32_t QV_TestarCom(int32_t porta);
VANTILINK_API int32_t QV_Datahora(int32_t porta, const char* dataHora);
VANTILINK_API int32_t QV_Apagar(int32_t porta);
VANTILINK_API int32_t QV_EnviaLista(int32_t porta, const char* arquivoLista);
/* Writes the collection file at arquivoColeta only when records arrived
 * with a correct checksum; "TempCol.qtv" and "COLETA.ERR" go beside it. */
VANTILINK_API int32_t QV_Coletar(int32_t porta, const char* arquivoColeta);

#ifdef __cplusplus
}
#endif

#endif
