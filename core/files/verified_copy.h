#pragma once

#include <QString>

class QDir;

namespace quarvo {

// Copies origem to destino through a temporary file that is on disk before
// it takes destino's name, then reads the copy back and compares it with the
// original. Returns the reason when the copy is not a faithful one (the
// system's own words, "No space left on device"), empty when it is.
// An existing destino is replaced only when the copy succeeded.
QString copiarConferindo(const QString& origem, const QString& destino);

// base + extensao inside pasta, or base + "_2", "_3"… when that is taken.
QString nomeLivre(const QDir& pasta, const QString& base, const QString& extensao);

} // namespace quarvo
