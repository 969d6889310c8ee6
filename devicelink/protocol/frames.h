#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>

namespace vantilink {

inline constexpr char Despertar[] = "QTV";
inline constexpr char PedidoDados[] = "DAD";
inline constexpr char ComandoRelogio[] = "CLK";
inline constexpr char ComandoApagar[] = "RST";
inline constexpr char ComandoLista[] = "BOT";
inline constexpr char Confirmacao = char(0xAA);
inline constexpr char Rejeicao = char(0x00);

// Packed BCD: 59 becomes the byte 0x59.
unsigned char paraBcd(int valor);

// The seven bytes after "CLK": minute, hour, weekday (Monday 1 .. Sunday 7),
// day, month, year in the century, century (always 20).
QByteArray quadroRelogio(const QDateTime& momento);

// The block after "BOT": one 8-byte record "F" + five characters + "01" per
// line, six 00 bytes after every 16th record, FF, then the 1-bit count of the
// records (mod 65536) high byte first. Lines shorter than five characters are
// padded with spaces.
QByteArray blocoLista(const QList<QByteArray>& linhas);

} // namespace vantilink
