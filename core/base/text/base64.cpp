/*
 * Converts text to Base64 and back by way of its Windows-1252 bytes, rejecting malformed input
 * with empty text.
 */
#include "core/base/text/base64.h"

#include "core/base/text/windows1252.h"

#include <QByteArray>

namespace quarvo {

QString CodificarBase64(const QString& texto)
{
    return QString::fromLatin1(paraWindows1252(texto).toBase64());
}

QString DecodificarBase64(const QString& codificado)
{
    // Checked here because Qt's decoder also accepts input whose padding is missing.
    if (codificado.size() % 4 != 0)
        return {};
    for (QChar c : codificado)
        if (c.unicode() > 0x7F)
            return {};
    const auto resultado = QByteArray::fromBase64Encoding(codificado.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!resultado)
        return {};
    return deWindows1252(*resultado);
}

} // namespace quarvo
