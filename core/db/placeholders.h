#pragma once

#include <QString>
#include <QStringList>

namespace quarvo {

// The named placeholders of a statement (":name", without the colon), in
// order and with repeats, outside quoted literals.
QStringList marcadoresNomeados(const QString& sql);

// How many positional placeholders ("?") a statement holds outside quoted literals.
qsizetype marcadoresPosicionais(const QString& sql);

} // namespace quarvo
