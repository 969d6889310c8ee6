#pragma once

#include "core/base/ini_file.h"

#include <QStringList>

namespace fieldcol {

// The program's title, which is also the caption of its windows.
inline const QString TituloPrograma = QStringLiteral("Coletar dados de apontamento");

// "sistema.ini" of the program folder. Its MAIL section holds the sender's
// login, so the file is kept readable by its owner only.
quarvo::ArquivoIni abrirSistemaIni(const QString& pastaPrograma);

// Section CONFIG: the terminal's port and how the port list is made.
struct ConfiguracaoPortas {
    int porta = 1;
    bool listaSeriais = true; // the system's serial ports; otherwise COM1…COM<qtdePortas>
    int qtdePortas = 4;
};

ConfiguracaoPortas lerConfiguracaoPortas(const quarvo::ArquivoIni& ini);
// Throws Erro when the file cannot be written.
void gravarPorta(quarvo::ArquivoIni& ini, int porta);

// The "COM<N>" names offered to the user.
QStringList portasParaEscolher(const ConfiguracaoPortas& configuracao, const QString& pastaPrograma);
// The row of the configured port in that list, or -1: the fixed list starts
// with nothing chosen.
int linhaDaPorta(const QStringList& portas, const ConfiguracaoPortas& configuracao);

} // namespace fieldcol
