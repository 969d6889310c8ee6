#pragma once

#include <QByteArray>
#include <QString>

namespace quarvo {

// The text in Windows-1252, the code page the servers' varchar columns and
// the older programs hash passwords in; a character it lacks becomes "?".
QByteArray paraWindows1252(const QString& texto);
// Whether every character of the text is in Windows-1252.
bool cabeEmWindows1252(const QString& texto);

} // namespace quarvo
