#pragma once

#include <QIcon>

class QStyle;

namespace quarvo {

// The icon of a bar button by its caption: the desktop theme's when it has
// one, else the style's own. Captions without an icon of their own get none.
QIcon iconeDaAcao(const QString& legenda, const QStyle* estilo);

} // namespace quarvo
