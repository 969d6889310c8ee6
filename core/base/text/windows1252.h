#pragma once

#include <QByteArray>
#include <QString>

namespace quarvo {

// The text in Windows-1252, the code page the servers' varchar columns and
// the older programs hash passwords in; a character it lacks becomes "?".
QByteArray paraWindows1252(const QString& texto);
// The text of Windows-1252 bytes; the five bytes the code page leaves
// undefined keep their Latin-1 meaning, so nothing is lost.
QString deWindows1252(const QByteArray& bytes);
// Whether every character of the text is in Windows-1252.
bool cabeEmWindows1252(const QString& texto);

} // namespace quarvo
