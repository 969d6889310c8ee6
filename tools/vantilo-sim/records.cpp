/*
 * Builds the simulated terminal's memory, from a text description or by generation, and encodes it
 * as the collection stream. lerDescricao and gerarRegistros both fill a MemoriaTerminal, which
 * fluxoColeta turns into bytes, with no state kept between calls. The length and the checksum are
 * big-endian, and dates and times are BCD.
 */
#include "tools/vantilo-sim/records.h"

#include <QFile>
#include <QRegularExpression>

#include <bit>
#include <stdexcept>

namespace {

// Packs 0 to 99 into two decimal nibbles: 26 gives 0x26.
char bcd(int v)
{
    return char((v / 10) * 16 + v % 10);
}

void anexar24(QByteArray& destino, quint32 valor)
{
    destino.append(char((valor >> 16) & 0xFF));
    destino.append(char((valor >> 8) & 0xFF));
    destino.append(char(valor & 0xFF));
}

} // namespace

MemoriaTerminal lerDescricao(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("não foi possível ler " + caminho.toStdString());

    static const QRegularExpression terminal(QStringLiteral(R"(^terminal\s+([0-9A-Fa-f]{6})$)"));
    static const QRegularExpression registro(QStringLiteral(R"(^(\d{2}/\d{2}/\d{4})\s+(\d{2}:\d{2})\s+([0-9A-Fa-f])\s+([0-9A-Fa-f]{8})$)"));

    MemoriaTerminal memoria;
    int numeroLinha = 0;
    while (!arquivo.atEnd()) {
        ++numeroLinha;
        // The cut at '#' can leave an empty line, which is skipped but still counted, so errors
        // name the line as an editor shows it.
        const QString linha = QString::fromUtf8(arquivo.readLine()).section('#', 0, 0).trimmed();
        if (linha.isEmpty())
            continue;
        if (const auto m = terminal.match(linha); m.hasMatch()) {
            memoria.numero = m.captured(1).toLatin1();
            continue;
        }
        const auto m = registro.match(linha);
        const QDateTime momento = m.hasMatch()
            ? QDateTime(QDate::fromString(m.captured(1), QStringLiteral("dd/MM/yyyy")), QTime::fromString(m.captured(2), QStringLiteral("HH:mm")))
            : QDateTime();
        // Also catches dates that fit the pattern but not the calendar, such as 31/02/2026.
        if (!momento.isValid())
            throw std::runtime_error(QStringLiteral("%1:%2: linha inválida: %3").arg(caminho).arg(numeroLinha).arg(linha).toStdString());
        memoria.registros.append({momento, m.captured(3).toUpper().at(0).toLatin1(), m.captured(4).toLatin1()});
    }
    return memoria;
}

MemoriaTerminal gerarRegistros(int quantidade, const QByteArray& numero)
{
    static const char tipos[] = {'A', 'B', 'E', 'F'};
    MemoriaTerminal memoria;
    memoria.numero = numero;
    const QDateTime inicio(QDate(2026, 3, 2), QTime(6, 0));
    for (int i = 0; i < quantidade; ++i) {
        // Steps of 7 minutes from 06:00 put 155 records on the first day; the 156th falls at 00:05
        // on the next.
        const QDateTime momento = inicio.addSecs(qint64(i) * 7 * 60);
        memoria.registros.append({momento, tipos[i % 4], QByteArray::number(100000 + i * 37 % 99999999).rightJustified(8, '0').right(8)});
    }
    return memoria;
}

QByteArray fluxoColeta(const MemoriaTerminal& memoria)
{
    QByteArray registros;
    QDate dataAnterior;
    for (const RegistroSimulado& r : memoria.registros) {
        registros.append(char((QByteArray(1, r.tipo).toInt(nullptr, 16) << 4)));
        registros.append(QByteArray::fromHex(r.valor));
        const bool comData = r.momento.date() != dataAnterior;
        // BCD minutes reach at most 0x59, which leaves bit 7 free to say that a date follows: 30
        // becomes 0xB0 with a date and 0x30 without. The first record carries one, since
        // dataAnterior starts null.
        registros.append(char(bcd(r.momento.time().minute()) | (comData ? 0x80 : 0)));
        registros.append(bcd(r.momento.time().hour()));
        if (comData) {
            registros.append(bcd(r.momento.date().day()));
            registros.append(bcd(r.momento.date().month()));
            registros.append(bcd(r.momento.date().year() % 100));
            dataAnterior = r.momento.date();
        }
    }

    QByteArray fluxo;
    // The length covers the records alone: one dated record is 10 bytes, so 00 00 0A, in a stream
    // of 22 with a six-digit number.
    anexar24(fluxo, quint32(registros.size()));
    // The number is the low hex digit of each byte.
    for (char digito : memoria.numero)
        fluxo.append(char(0x30 | QByteArray(1, digito).toInt(nullptr, 16)));
    fluxo.append(registros);
    // Counts the set bits of everything before the checksum, length and number included.
    quint32 bits = 0;
    for (char c : fluxo)
        bits += std::popcount(static_cast<unsigned char>(c));
    anexar24(fluxo, bits & 0xFFFFFF);
    return fluxo;
}
