/*
 * Builds the fixed-size configuration a terminal holds and the "PRG" frame that carries it. The
 * prompts of a map group are read from the database, placed in a grid by map and order, and
 * written out as nine bytes per slot, filled or not, so a prompt's position alone tells its map
 * and order. Prompts outside the grid become warnings instead of bytes. The frame then adds
 * separators and a checksum taken over the block only.
 */
#include "core/terminal/configuration_block.h"

#include "core/base/errors.h"
#include "core/db/connection.h"

#include <vantilink/accents.h>

#include <QSqlQuery>

#include <map>
#include <set>

namespace quarvo {

using namespace Qt::StringLiterals;

QByteArray textoDoTerminal(const QString& texto, int largura)
{
    const QString semAcento = vantilink::semAcentos(texto);
    // Starting from spaces means a character that cannot be shown leaves its space in place and
    // the following ones keep their columns. "PESO" at width 8 gives "PESO" and four spaces.
    QByteArray bytes(largura, ' ');
    for (int i = 0; i < largura && i < semAcento.size(); ++i) {
        const char16_t c = semAcento[i].unicode();
        if (c >= 0x20 && c < 0x7F)
            bytes[i] = char(c);
    }
    return bytes;
}

namespace {

QByteArray bytesDoItem(const ItemConfiguracao& item)
{
    // An item without a value origin is typed on the keypad, as the map window shows it.
    const QString origem = item.origemcoletor.trimmed();
    return textoDoTerminal(origem.isEmpty() ? u"C"_s : origem.left(1), 1) + textoDoTerminal(item.mensagem, 8);
}

} // namespace

BlocoConfiguracao montarBloco(const QList<ItemConfiguracao>& itens)
{
    // The slots point into itens, which outlives them. The set names a rejected map once, in
    // ascending order, however many prompts it has.
    std::map<std::pair<int, int>, const ItemConfiguracao*> slots;
    std::set<int> mapasFora;
    QStringList itensFora;
    for (const ItemConfiguracao& item : itens) {
        if (item.idmapa < 1 || item.idmapa > MapasNoBloco) {
            mapasFora.insert(item.idmapa);
            continue;
        }
        if (item.ordem < 1 || item.ordem > ItensPorMapa) {
            itensFora.append(u"mapa %1 ordem %2"_s.arg(item.idmapa).arg(item.ordem));
            continue;
        }
        // emplace does not replace an existing entry, so the first item for a slot wins.
        slots.emplace(std::pair(item.idmapa, item.ordem), &item);
    }

    BlocoConfiguracao bloco;
    bloco.bytes.reserve(TamanhoBloco);
    for (int mapa = 1; mapa <= MapasNoBloco; ++mapa)
        for (int ordem = 1; ordem <= ItensPorMapa; ++ordem) {
            const auto slot = slots.find({mapa, ordem});
            // Both branches give exactly 9 bytes; a shorter one would shift every later slot. Map
            // 2, order 3 starts at byte (10 + 2) * 9 = 108.
            bloco.bytes.append(slot == slots.end() ? QByteArray("0        ") : bytesDoItem(*slot->second));
        }
    if (!mapasFora.empty()) {
        QStringList numeros;
        for (int m : mapasFora)
            numeros.append(QString::number(m));
        bloco.avisos.append(u"O coletor guarda os mapas de 1 a 20: os mapas %1 não serão enviados."_s.arg(numeros.join(u", "_s)));
    }
    if (!itensFora.isEmpty())
        bloco.avisos.append(u"Cada mapa do coletor guarda os apontamentos de ordem 1 a 10: não serão enviados %1."_s.arg(itensFora.join(u", "_s)));
    return bloco;
}

QByteArray blocoEmBranco()
{
    return montarBloco({}).bytes;
}

quint16 somaDoBloco(const QByteArray& bloco)
{
    quint32 soma = 0;
    // Without the cast, bytes from 0x80 up would be subtracted where char is signed. A blank block
    // sums to 200 * (48 + 8 * 32) = 60800.
    for (char c : bloco)
        soma += static_cast<unsigned char>(c);
    return quint16(soma & 0xFFFF);
}

QByteArray quadroPrg(const QByteArray& bloco)
{
    QByteArray quadro("PRG");
    quadro.reserve(TamanhoQuadroPrg);
    for (qsizetype i = 0; i < bloco.size(); ++i) {
        quadro.append(bloco[i]);
        // The second condition keeps a separator from following the last byte: 128 bytes get one,
        // not two. The 1800-byte block gets 28, the last after byte 1792.
        if ((i + 1) % 64 == 0 && i + 1 < bloco.size())
            quadro.append("######");
    }
    quadro.append('$');
    const quint16 soma = somaDoBloco(bloco);
    // High byte first: the blank block's 60800 goes out as 0xED, 0x80.
    quadro.append(char(soma >> 8));
    quadro.append(char(soma & 0xFF));
    return quadro;
}

BlocoConfiguracao MontarConfiguracao(Conexao& conexao, const QVariant& idgrupomapa)
{
    // Text that is not a number also converts to 0 and is refused here.
    if (idgrupomapa.isNull() || idgrupomapa.toString().trimmed().isEmpty() || idgrupomapa.toInt() == 0)
        throw Recusa(u"O coletor não tem grupo de mapas: escolha um grupo de mapas e grave o coletor antes de enviar as configurações."_s);
    // The final sort by idmapaaponta settles duplicates: of two prompts with the same map and
    // order, montarBloco keeps the one with the lower idmapaaponta.
    QSqlQuery q = conexao.executar(u"select tbmapaaponta.idmapa, tbmapaaponta.ordem, tbmapaaponta.origemcoletor, tbmapaaponta.mensagem "
                                   "from tbgrupomapaitens inner join tbmapaaponta on tbmapaaponta.idmapa = tbgrupomapaitens.idmapa "
                                   "where idgrupomapa = :pidgrupomapa order by tbmapaaponta.idmapa, tbmapaaponta.ordem, tbmapaaponta.idmapaaponta"_s,
                                   {{u"pidgrupomapa"_s, idgrupomapa.toInt()}});
    QList<ItemConfiguracao> itens;
    while (q.next())
        itens.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString()});
    if (itens.isEmpty())
        throw Recusa(u"O grupo de mapas do coletor não tem apontamentos: não há configuração para enviar."_s);
    return montarBloco(itens);
}

} // namespace quarvo
