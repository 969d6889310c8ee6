/*
 * Parses decimal text into 64-bit integers, surrounding spaces ignored; empty, malformed or
 * overflowing text gives nullopt or, where a value is required, Erro.
 */
#include "core/text/numbers.h"

#include "core/errors.h"

namespace quarvo {

std::optional<qint64> inteiro(const QString& texto)
{
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

qint64 inteiroObrigatorio(const QString& texto)
{
    if (const auto n = inteiro(texto))
        return *n;
    throw Erro(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
}

} // namespace quarvo
