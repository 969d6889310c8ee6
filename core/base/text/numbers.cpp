#include "core/base/text/numbers.h"

#include "core/base/errors.h"

namespace quarvo {

std::optional<qint64> inteiro(const QString& texto)
{
    // The conversion would stop at a NUL and read "001\0000" as 1.
    if (texto.contains(QChar::Null))
        return std::nullopt;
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
    throw Erro(QStringLiteral("'%1' não é um valor inteiro válido").arg(QString(texto).replace(QChar::Null, QChar(0x2400))));
}

} // namespace quarvo
