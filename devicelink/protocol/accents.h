#pragma once

#include <QString>

namespace vantilink {

// The status memo shows texts in a terminal font without accented letters:
// accented Latin-1 vowels and cedillas become their base letters.
QString removerAcentos(const QString& texto);

} // namespace vantilink
