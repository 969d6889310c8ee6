#pragma once

#include "export.h"

#include <QString>
#include <QStringList>

namespace vantilink {

// The name the user sees for port number N: "COM<N>".
VANTILINK_API QString nomePorta(int numero);

// The device behind port number N: key COM<N> of section [PORTAS] in
// vantilink.ini (see arquivoDePortas) when present, otherwise /dev/ttyS<N-1>.
VANTILINK_API QString caminhoPorta(int numero, const QString& pastaPrograma);

// The ports a user can choose, as "COM<N>" names in ascending number: every
// COM<N> key of [PORTAS] in vantilink.ini (see arquivoDePortas), each serial
// device the system reports whose name is ttyS<k> (COM<k+1>), and each USB
// serial adapter under pastaDispositivos (ttyUSB*, ttyACM*).
//
// An adapter not yet in [PORTAS] gets the lowest free number there, under
// its stable name in serial/by-id when it has one (the same cable keeps its
// number whatever order the adapters are plugged in), so the numbers the
// programs store keep meaning the same device. The mapping is written to
// the vantilink.ini in use when it may be written, else to one in
// pastaPrograma that starts as its copy; an adapter that cannot be mapped
// is left out.
VANTILINK_API QStringList listaDePortas(const QString& pastaPrograma, const QString& pastaDispositivos = QStringLiteral("/dev"));

// When port number N's device exists but this user may not read and write
// it: a sentence saying so and naming the group to join; empty otherwise.
VANTILINK_API QString faltaDePermissao(int numero, const QString& pastaPrograma);

// The number of a "COM<N>" name (all its digits), or 0 when it is not one.
VANTILINK_API int numeroDaPorta(const QString& nome);

// The vantilink.ini that maps ports: the one inside pastaPrograma, else the
// one beside the library; empty when neither exists.
VANTILINK_API QString arquivoDePortas(const QString& pastaPrograma);

// The folder where a program keeps its files, ending in the separator: the
// executable's folder when the program may write there and it is not under
// /usr (a copied, portable installation); otherwise the data folder,
// /var/lib/quarvo when it exists and is writable, else
// $XDG_DATA_HOME/quarvo (~/.local/share/quarvo), with subpasta below it
// when given. The data folder is created when missing.
VANTILINK_API QString pastaPadraoDoPrograma(const QString& pastaDoExecutavel, const QString& subpasta = {});

// The running program's folder: the one the host fixed with
// definirPastaDoPrograma (its --pasta option, or its own data folder), else
// pastaPadraoDoPrograma of the executable's folder. The exports, which take
// no folder, look up vantilink.ini there.
VANTILINK_API QString pastaDoPrograma();
VANTILINK_API void definirPastaDoPrograma(const QString& pasta);

} // namespace vantilink
