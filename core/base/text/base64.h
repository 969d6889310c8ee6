#pragma once

#include <QString>

namespace quarvo {

// Standard Base64 of the text's Windows-1252 bytes, as the settings files
// of the original Windows program hold their credentials ("€", curly quotes
// and dashes included; a character the code page lacks becomes "?").
QString CodificarBase64(const QString& texto);

// The text back; a value whose length is not a multiple of four or that holds
// a character outside the alphabet gives the empty text.
QString DecodificarBase64(const QString& codificado);

} // namespace quarvo
