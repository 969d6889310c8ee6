#pragma once

#include <QString>

namespace vantilink {

// The folder of the loaded library file itself (empty when it cannot be told).
QString pastaDaBiblioteca();

} // namespace vantilink
