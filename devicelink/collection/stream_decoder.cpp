/*
 * Checks a received stream and turns its records into fixed-width text lines. decodificarColeta
 * verifies the checksum before it uses the header, whose terminal number then picks one of two
 * record layouts. Both layout decoders pull bytes from a LeitorRegistros and push lines into an
 * EscritorLinhas. A read past the end makes them return early, and decodificarColeta then discards
 * the lines already written.
 */
#include "devicelink/collection/stream_decoder.h"

#include <QDate>

#include <algorithm>
#include <bit>
#include <cstring>

namespace vantilink {

namespace {

constexpr char Hex[] = "0123456789ABCDEF";
constexpr char DataZero[] = "18991230";
constexpr qsizetype TamanhoCabecalho = 9;
constexpr qsizetype TamanhoChecksum = 3;
constexpr qsizetype TamanhoLinhaPlana = 42; // 40 characters and CR LF
constexpr qsizetype TamanhoLinhaBloco = 47; // 45 characters and CR LF
// Sizes without the three optional date bytes, so dividing the area by them bounds the number of
// lines.
constexpr qsizetype MenorRegistroPlano = 7;
constexpr qsizetype MenorRegistroBloco = 5;

quint32 lerInteiro24(const unsigned char* p)
{
    return (quint32(p[0]) << 16) | (quint32(p[1]) << 8) | quint32(p[2]);
}

// Reads the record area strictly: a read past its end marks the stream as
// incomplete instead of inventing bytes.
class LeitorRegistros {
public:
    LeitorRegistros(const unsigned char* inicio, qsizetype tamanho) : p_(inicio), fim_(inicio + tamanho) {}
    const unsigned char* ler(qsizetype n)
    {
        if (fim_ - p_ < n) {
            estourou_ = true;
            return nullptr;
        }
        const unsigned char* atual = p_;
        p_ += n;
        return atual;
    }
    bool estourou() const { return estourou_; }

private:
    const unsigned char* p_;
    const unsigned char* fim_;
    bool estourou_ = false;
};

// Writes lines straight into a buffer sized for the most records the
// received bytes can hold; trimmed to what was written at the end.
class EscritorLinhas {
public:
    // Writes are not bounds-checked, so maximo must cover every line, and destino must stay
    // untouched until the destructor trims it.
    EscritorLinhas(QByteArray& destino, qsizetype maximo) : destino_(destino)
    {
        destino_.resize(maximo);
        p_ = destino_.data();
    }
    ~EscritorLinhas() { destino_.resize(p_ - destino_.constData()); }

    void texto(const char* t, qsizetype n)
    {
        std::memcpy(p_, t, size_t(n));
        p_ += n;
    }
    // N counts the terminating NUL, which must not reach the file.
    template <size_t N> void literal(const char (&t)[N]) { texto(t, qsizetype(N - 1)); }
    void caractere(char c) { *p_++ = c; }
    void hex(unsigned char byte)
    {
        *p_++ = Hex[byte >> 4];
        *p_++ = Hex[byte & 0x0F];
    }

private:
    QByteArray& destino_;
    char* p_;
};

// A record's date: day, month and year bytes printed as hex digits, then
// only the decimal digits kept, as the terminal's BCD is read back as text.
void atualizarData(char data[8], const unsigned char* bytes, int seculo)
{
    char texto[11];
    const char seculoTexto[2] = {char('0' + (seculo / 10) % 10), char('0' + seculo % 10)};
    // With seculo 20, bytes 05 03 24 become 05/03/2024, then the digits 05032024, stored as
    // 20240305.
    const char fonte[] = {Hex[bytes[0] >> 4], Hex[bytes[0] & 15], '/', Hex[bytes[1] >> 4], Hex[bytes[1] & 15], '/', seculoTexto[0], seculoTexto[1],
                          Hex[bytes[2] >> 4], Hex[bytes[2] & 15]};
    int n = 0;
    for (char c : fonte)
        if (c >= '0' && c <= '9')
            texto[n++] = c;

    auto numero = [&](int de, int ate) {
        int v = 0;
        for (int i = de; i < ate; ++i)
            v = v * 10 + (texto[i] - '0');
        return v;
    };
    // A hex letter in any byte leaves fewer than 8 digits and gives DataZero, as an impossible
    // date does; the previous date is not kept.
    if (n >= 8 && QDate(numero(4, 8), numero(2, 4), numero(0, 2)).isValid()) {
        std::memcpy(data, texto + 4, 4);
        std::memcpy(data + 4, texto + 2, 2);
        std::memcpy(data + 6, texto, 2);
    } else {
        std::memcpy(data, DataZero, 8);
    }
}

char tipoRegistro(unsigned char primeiroByte)
{
    const char digito = Hex[primeiroByte >> 4];
    return (digito == 'A' || digito == 'B' || digito == 'E') ? digito : 'F';
}

void inicioLinha(EscritorLinhas& linha, const char data[8], unsigned char horas, unsigned char minutos)
{
    linha.caractere(' ');
    linha.texto(data, 8);
    linha.hex(horas);
    // Bit 7 of the minutes flags a following date, so it is masked off before printing.
    linha.hex(minutos & 0x7F);
}

void decodificarPlano(LeitorRegistros& leitor, qint64 restante, const QByteArray& numero, int seculo, EscritorLinhas& linha, int& registros)
{
    char data[8];
    // Lives across records: a date holds for its own record and for those after it until another
    // arrives.
    std::memcpy(data, DataZero, 8);
    while (restante > 0) {
        const unsigned char* reg = leitor.ler(7);
        if (!reg)
            return;
        // The date comes after the 7 record bytes but is applied first, so this record's line
        // already carries it.
        if (reg[5] & 0x80) {
            const unsigned char* d = leitor.ler(3);
            if (!d)
                return;
            atualizarData(data, d, seculo);
            restante -= 3;
        }
        inicioLinha(linha, data, reg[6], reg[5]);
        linha.literal("00 31 ");
        linha.caractere(tipoRegistro(reg[0]));
        linha.literal("00000");
        for (int i = 1; i <= 4; ++i)
            linha.hex(reg[i]);
        linha.caractere(' ');
        linha.texto(numero.constData(), 6);
        linha.literal("\r\n");
        ++registros;
        // May drop below zero when the last record overruns the declared length; being signed, it
        // still ends the loop.
        restante -= 7;
    }
}

// Each block starts with 9 bytes: a 3-byte length that excludes them, then 6 bytes repeated on its
// lines. With restante 22 and a block length of 13, a dated record (8 bytes) and an undated one
// (5) take noBloco through 13, 10, 5, 0 and restante through 22, 13, 10, 5, 0.
void decodificarBlocos(LeitorRegistros& leitor, qint64 restante, int seculo, EscritorLinhas& linha, int& registros)
{
    char data[8];
    std::memcpy(data, DataZero, 8);
    while (restante > 0) {
        const unsigned char* cab = leitor.ler(9);
        if (!cab)
            return;
        qint64 noBloco = lerInteiro24(cab);
        const unsigned char* identificador = cab + 3;
        restante -= 9;
        // A zero length yields no lines, but the header is already deducted, so the outer loop
        // still advances.
        while (noBloco > 0) {
            const unsigned char* reg = leitor.ler(5);
            if (!reg)
                return;
            if (reg[3] & 0x80) {
                const unsigned char* d = leitor.ler(3);
                if (!d)
                    return;
                atualizarData(data, d, seculo);
                noBloco -= 3;
                restante -= 3;
            }
            inicioLinha(linha, data, reg[4], reg[3]);
            linha.literal("00 31 000000");
            for (int i = 0; i < 3; ++i)
                linha.hex(reg[i]);
            linha.literal("  ");
            for (int i = 0; i < 6; ++i)
                linha.hex(identificador[i]);
            linha.literal("\r\n");
            ++registros;
            noBloco -= 5;
            restante -= 5;
        }
    }
}

} // namespace

ColetaDecodificada decodificarColeta(const QByteArray& fluxo, int seculo)
{
    using Situacao = ColetaDecodificada::Situacao;
    ColetaDecodificada saida;
    if (fluxo.isEmpty())
        return saida;
    // From 12 bytes on, at least 9 precede the checksum, so the header reads below stay in range.
    if (fluxo.size() < TamanhoMinimoFluxo) {
        saida.situacao = Situacao::ChecksumErrado;
        return saida;
    }

    const auto* bytes = reinterpret_cast<const unsigned char*>(fluxo.constData());
    const qsizetype fimDados = fluxo.size() - TamanhoChecksum;

    quint32 bits = 0;
    for (qsizetype i = 0; i < fimDados; ++i)
        bits += static_cast<quint32>(std::popcount(bytes[i]));
    // Bytes 03 and 80 would add 2 + 1 = 3 to the count; only its low 24 bits fit the checksum.
    if ((bits & 0xFFFFFF) != lerInteiro24(bytes + fimDados)) {
        saida.situacao = Situacao::ChecksumErrado;
        return saida;
    }

    QByteArray numero;
    // Only the low nibble counts, so 0x39 and 0x09 both give '9'.
    for (int i = 3; i < 9; ++i)
        numero.append(Hex[bytes[i] & 0x0F]);
    saida.numeroRelogio = QString::fromLatin1(numero);
    saida.semDecodificacao = bytes[0] & 0x80;
    saida.situacao = Situacao::Valida;
    // The stream still counts as valid here, with conteudo empty and registros 0.
    if (saida.semDecodificacao)
        return saida;

    // The flag tested above shares the length's top byte, leaving 23 bits for the length.
    const qint64 tamanhoRegistros = lerInteiro24(bytes) & 0x7FFFFF;
    const qsizetype areaRegistros = fimDados - TamanhoCabecalho;
    LeitorRegistros leitor(bytes + TamanhoCabecalho, areaRegistros);
    {
        // The inner scope matters: the writer's destructor must trim conteudo before it is cleared
        // or returned below.
        if (numero == "999999") {
            EscritorLinhas linhas(saida.conteudo, (areaRegistros / MenorRegistroBloco + 1) * TamanhoLinhaBloco);
            decodificarBlocos(leitor, tamanhoRegistros, seculo, linhas, saida.registros);
        } else {
            EscritorLinhas linhas(saida.conteudo, (areaRegistros / MenorRegistroPlano + 1) * TamanhoLinhaPlana);
            decodificarPlano(leitor, tamanhoRegistros, numero, seculo, linhas, saida.registros);
        }
    }

    if (leitor.estourou()) {
        saida.situacao = Situacao::Incompleta;
        saida.conteudo.clear();
        saida.registros = 0;
    }
    return saida;
}

QByteArray textoRecebido(const QByteArray& bytes)
{
    QByteArray texto(bytes.size() * 3, Qt::Uninitialized);
    char* p = texto.data();
    for (char c : bytes) {
        // A plain char may be signed, and a negative value shifted right would index before Hex.
        const auto b = static_cast<unsigned char>(c);
        *p++ = Hex[b >> 4];
        *p++ = Hex[b & 0x0F];
        *p++ = '-';
    }
    return texto;
}

} // namespace vantilink
