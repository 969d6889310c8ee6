/*
 * Encodes the clock setting and the list as the byte blocks that follow their commands.
 */
#include "devicelink/protocol/frames.h"

#include <bit>

namespace vantilink {

unsigned char paraBcd(int valor)
{
    // Valid for 0 to 99: 59 gives 5 * 16 + 9 = 89, which is 0x59.
    return static_cast<unsigned char>((valor / 10) * 16 + valor % 10);
}

QByteArray quadroRelogio(const QDateTime& momento)
{
    const QDate data = momento.date();
    const QTime hora = momento.time();
    QByteArray quadro;
    quadro.append(char(paraBcd(hora.minute())));
    quadro.append(char(paraBcd(hora.hour())));
    quadro.append(char(paraBcd(data.dayOfWeek()))); // Qt counts Monday 1 .. Sunday 7
    quadro.append(char(paraBcd(data.day())));
    quadro.append(char(paraBcd(data.month())));
    quadro.append(char(paraBcd(data.year() % 100)));
    quadro.append(char(paraBcd(20)));
    return quadro;
}

QByteArray blocoLista(const QList<QByteArray>& linhas)
{
    QByteArray bloco;
    // Eight bytes per record, six per full group and three at the end: 17 lines take 136 + 6 + 3 =
    // 145.
    bloco.reserve(linhas.size() * 8 + (linhas.size() / 16) * 6 + 3);
    quint32 bits = 0;
    int noGrupo = 0;
    for (const QByteArray& linha : linhas) {
        // Longer lines are cut to five bytes, which keeps the record at exactly eight.
        QByteArray registro = "F" + linha.left(5).leftJustified(5, ' ') + "01";
        for (char c : registro)
            bits += static_cast<quint32>(std::popcount(static_cast<unsigned char>(c)));
        bloco.append(registro);
        if (++noGrupo == 16) {
            // The filler also follows a last group that is exactly full, before the FF.
            bloco.append(6, '\0');
            noGrupo = 0;
        }
    }
    bloco.append(char(0xFF));
    bloco.append(char((bits >> 8) & 0xFF));
    bloco.append(char(bits & 0xFF));
    return bloco;
}

} // namespace vantilink
