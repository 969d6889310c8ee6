#pragma once

#include "devicelink/include/vantilink/export.h"

#include <QString>
#include <QStringList>

namespace vantilink {

// The name the user sees for port number N: "COM<N>".
VANTILINK_API QString nomePorta(int numero);

// The device behind port number N: key COM<N> of section [PORTAS] in
// vantilink.ini inside pastaPrograma when present, otherwise /dev/ttyS<N-1>.
VANTILINK_API QString caminhoPorta(int numero, const QString& pastaPrograma);

// The ports a user can choose, as "COM<N>" names in ascending number: every
// COM<N> key of [PORTAS] in vantilink.ini inside pastaPrograma, plus each
// serial device the system reports whose name is ttyS<k> (COM<k+1>).
VANTILINK_API QStringList listaDePortas(const QString& pastaPrograma);

// The number of a "COM<N>" name (all its digits), or 0 when it is not one.
VANTILINK_API int numeroDaPorta(const QString& nome);

// The folder of the running program file, ending in the separator.
VANTILINK_API QString pastaDoPrograma();

} // namespace vantilink
