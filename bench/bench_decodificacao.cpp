// Decoding the largest stream a terminal can send (2^23 record bytes):
// time and peak memory, against simply reading the same bytes once.
#include "devicelink/collection/stream_decoder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <bit>
#include <cstdio>

namespace {

// Reads the process's peak resident memory from the kernel's status text. The mark covers the
// whole run so far and does not drop when buffers are freed; -1 means it could not be read.
long picoMemoriaKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith("VmHWM:"))
            return linha.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Packs two decimal digits into one byte, tens in the high half: 59 becomes 5 * 16 + 9 = 0x59.
// Needs v from 0 to 99.
char bcd(int v)
{
    return char((v / 10) * 16 + v % 10);
}

QByteArray fluxoMaximo()
{
    constexpr qint64 limite = (1 << 23) - 1;
    QRandomGenerator rng(1);
    QByteArray corpo;
    corpo.reserve(limite);
    // Room for the longest record, 10 bytes with a date against 7 without, is required before the
    // kind is drawn, so the body never passes the limit and ends at most 9 bytes short of it.
    while (corpo.size() + 10 <= limite) {
        const bool comData = rng.bounded(50) == 0;
        corpo.append(char(0xA0 | rng.bounded(16)));
        for (int i = 0; i < 4; ++i)
            corpo.append(bcd(int(rng.bounded(100))));
        // Minutes reach 0x59 at most, which leaves the top bit free to mark a record with a date:
        // 45 becomes 0x45, or 0xC5 with one.
        corpo.append(char(bcd(int(rng.bounded(60))) | (comData ? 0x80 : 0)));
        corpo.append(bcd(int(rng.bounded(24))));
        if (comData)
            corpo.append(bcd(1 + int(rng.bounded(28)))).append(bcd(1 + int(rng.bounded(12)))).append(bcd(26));
    }
    QByteArray fluxo;
    const quint32 l = quint32(corpo.size());
    fluxo.append(char(l >> 16)).append(char(l >> 8)).append(char(l)).append("\x30\x30\x30\x31\x32\x33");
    fluxo.append(corpo);
    // Counts the set bits of the length, header and body, before the trailer is appended. Only the
    // low 24 bits of the total are stored.
    quint32 bits = 0;
    for (char c : fluxo)
        bits += std::popcount(static_cast<unsigned char>(c));
    fluxo.append(char(bits >> 16)).append(char(bits >> 8)).append(char(bits));
    return fluxo;
}

} // namespace

int main()
{
    const QByteArray fluxo = fluxoMaximo();
    // Taken once the stream exists, so this baseline already includes the memory used to build it.
    const long memoriaAntes = picoMemoriaKb();

    QElapsedTimer t;
    constexpr int Repeticoes = 5;
    qint64 melhorLeitura = INT64_MAX, melhorDecodificacao = INT64_MAX;
    quint64 soma = 0;
    int registros = 0;
    for (int i = 0; i < Repeticoes; ++i) {
        t.start();
        for (char c : fluxo)
            soma += static_cast<unsigned char>(c);
        // The fastest of the passes is kept, to leave out interruptions by other work. Printing
        // soma later keeps the compiler from dropping the read loop.
        melhorLeitura = std::min(melhorLeitura, t.nsecsElapsed());

        t.start();
        const auto coleta = vantilink::decodificarColeta(fluxo, 20);
        melhorDecodificacao = std::min(melhorDecodificacao, t.nsecsElapsed());
        registros = coleta.registros;
        if (coleta.situacao != vantilink::ColetaDecodificada::Situacao::Valida)
            return std::fprintf(stderr, "stream did not decode\n"), 1;
    }
    t.start();
    const QByteArray dump = vantilink::textoRecebido(fluxo);
    const qint64 tempoDump = t.nsecsElapsed();

    std::printf("stream bytes:            %lld (%d records)\n", static_cast<long long>(fluxo.size()), registros);
    std::printf("read bytes once:         %.2f ms (checksum %llu)\n", melhorLeitura / 1e6, static_cast<unsigned long long>(soma % 97));
    // Bytes per microsecond equal MB/s: 8,000,000 bytes in 20 ms is 8,000,000 / 20,000 = 400.
    std::printf("decode:                  %.2f ms (%.1f MB/s)\n", melhorDecodificacao / 1e6, fluxo.size() / (melhorDecodificacao / 1e3));
    std::printf("decode / read ratio:     %.1f\n", double(melhorDecodificacao) / double(melhorLeitura));
    std::printf("dump text (HH- form):    %.2f ms, %lld bytes\n", tempoDump / 1e6, static_cast<long long>(dump.size()));
    // The peak is read again here, after textoRecebido, so it covers the dump text as well as the
    // decoding.
    std::printf("peak memory:             %ld kB (%ld kB before decoding)\n", picoMemoriaKb(), memoriaAntes);
    return 0;
}
