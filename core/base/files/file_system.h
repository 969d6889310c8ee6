#pragma once

#include <QString>

class QFileDevice;

namespace quarvo {

// The few file operations Qt does not offer in the form several programs
// sharing one folder need. One platform file implements them.

// Forces what was written to an open file onto the disk.
bool sincronizarArquivo(QFileDevice& arquivo);

enum class Renomeado {
    Sim,
    DestinoExiste, // nothing was moved: another file has that name
    OrigemAusente, // nothing was moved: origem is gone (another program took it)
    Falhou, // nothing was moved, for the reason given
};
// Gives origem the name destino, in one step that never replaces a file
// named destino. Of several programs moving the same origem at once exactly
// one succeeds. Both names must be on one file system.
Renomeado renomearSemSubstituir(const QString& origem, const QString& destino, QString* motivo = nullptr);

// Where this computer's programs keep their lock files for devices (the
// serial ports): /run/lock where one may write there, else the temporary
// folder.
QString pastaDeTravasDoComputador();

// Gives the folder pasta the permissions of the folder modelo, its
// set-group-ID bit included, so that those who share modelo share pasta
// too; nothing happens where pasta is not one's own.
void copiarPermissoes(const QString& modelo, const QString& pasta);

// Gives origem the name destino, replacing a file of that name in one step:
// only for files that are rewritten whole by design (a diagnostic dump).
bool substituirArquivo(const QString& origem, const QString& destino);

} // namespace quarvo
