#pragma once

#include "export.h"

#include <QString>

namespace vantilink {

// The terminal's display has no accented letters: accented Latin-1 vowels and
// cedillas become their base letters, everything else stays as it is.
VANTILINK_API QString semAcentos(const QString& texto);

} // namespace vantilink
