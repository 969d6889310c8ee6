#include "core/base/text/windows1252.h"

#include <QList>

#include <algorithm>
#include <optional>

namespace quarvo {

namespace {

// The characters of 0x80–0x9F (0 where the code page has none); the rest of
// the page is Latin-1.
constexpr char16_t Faixa80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                  0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                  0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The character's byte, or nothing when the code page lacks it.
std::optional<char> byteDe(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (Faixa80[i] != 0 && Faixa80[i] == c)
            return char(0x80 + i);
    return std::nullopt;
}

} // namespace

QByteArray paraWindows1252(const QString& texto)
{
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (const char32_t c : texto.toUcs4())
        bytes.append(byteDe(c).value_or('?'));
    return bytes;
}

QString deWindows1252(const QByteArray& bytes)
{
    QString texto;
    texto.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        texto.append(u >= 0x80 && u <= 0x9F && Faixa80[u - 0x80] != 0 ? QChar(Faixa80[u - 0x80]) : QChar(u));
    }
    return texto;
}

bool cabeEmWindows1252(const QString& texto)
{
    const QList<uint> caracteres = texto.toUcs4();
    return std::all_of(caracteres.cbegin(), caracteres.cend(), [](char32_t c) { return byteDe(c).has_value(); });
}

} // namespace quarvo
