#pragma once

#include <QString>

class QWidget;

namespace quarvo {

struct Contexto;

// "major.minor.build" of the program.
QString VersaoExecutavel();

// The start-up sequence up to the main window: formats, settings, the
// configuration dialog when needed, the login, the SQL adaptations, the
// serial port and the schema upgrade. Throws FimDoPrograma when the program
// must end; the user has seen why.
void executarInicializacao(Contexto& contexto, QWidget* splash = nullptr);

// The login with its three attempts.
void EfetuarLogin(Contexto& contexto, QWidget* splash = nullptr);

// The company and unit of the run, asked when the user has several.
void SelecionarEmpresaUnidade(Contexto& contexto, QWidget* pai = nullptr);

} // namespace quarvo
