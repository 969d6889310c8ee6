/*
 * Replaces accented letters one for one, so the text keeps its length.
 */
#include "devicelink/protocol/accents.h"

namespace vantilink {

namespace {

QChar baseDe(QChar c)
{
    static const struct {
        const char16_t* acentuadas;
        char16_t base;
    } tabela[] = {
        {u"ÀÁÂÃÄ", u'A'}, {u"Ç", u'C'}, {u"ÈÉÊË", u'E'}, {u"ÌÍÎÏ", u'I'}, {u"ÒÓÔÕ", u'O'}, {u"ÙÚÛÜ", u'U'},
        {u"àáâãä", u'a'}, {u"ç", u'c'}, {u"èéêë", u'e'}, {u"ìíîï", u'i'}, {u"òóôõ", u'o'}, {u"ùúûü", u'u'},
    };
    for (const auto& linha : tabela)
        for (const char16_t* p = linha.acentuadas; *p; ++p)
            if (c.unicode() == *p)
                return QChar(linha.base);
    // Characters missing from the table, such as Ñ, come back unchanged.
    return c;
}

} // namespace

QString removerAcentos(const QString& texto)
{
    QString resultado = texto;
    for (QChar& c : resultado)
        if (c.unicode() >= 0xC0 && c.unicode() <= 0xFF)
            c = baseDe(c);
    return resultado;
}

} // namespace vantilink
