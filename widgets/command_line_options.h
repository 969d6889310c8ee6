#pragma once

#include <QString>

class QCoreApplication;

namespace quarvo {

// Before the application exists: when the command line only asks for help
// or the version, the run needs no display (the offscreen platform serves).
void dispensarTelaSeSoPedeTexto(int argc, char** argv);

// The options both desktop programs take: --pasta DIR (where the program
// keeps its files), --version and --help (each prints and ends the run).
// Returns the folder to use, ending in the separator: the option's, or
// padrao.
QString pastaDaLinhaDeComando(const QCoreApplication& app, const QString& padrao);

} // namespace quarvo
