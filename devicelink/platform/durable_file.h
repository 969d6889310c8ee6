#pragma once

#include <QString>

class QFileDevice;

namespace vantilink {

// Forces what was written to an open file onto the disk.
bool sincronizarArquivo(QFileDevice& arquivo);
// Forces a folder's entries (a renamed file) onto the disk.
bool sincronizarPasta(const QString& pasta);

} // namespace vantilink
