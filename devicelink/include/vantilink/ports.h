#pragma once

#include "devicelink/include/vantilink/export.h"

#include <QString>

namespace vantilink {

// The name the user sees for port number N: "COM<N>".
VANTILINK_API QString nomePorta(int numero);

// The device behind port number N: key COM<N> of section [PORTAS] in
// vantilink.ini inside pastaPrograma when present, otherwise /dev/ttyS<N-1>.
VANTILINK_API QString caminhoPorta(int numero, const QString& pastaPrograma);

// The folder of the running program file, ending in the separator.
VANTILINK_API QString pastaDoPrograma();

} // namespace vantilink
