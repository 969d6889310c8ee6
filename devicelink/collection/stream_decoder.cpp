#include "stream_decoder.h"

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

quint32 lerInteiro24(const unsigned char* p)
{
    return (quint32(p[0]) << 16) | (quint32(p[1]) << 8) | quint32(p[2]);
}

void anexarHex(QByteArray& destino, unsigned char byte)
{
    destino.append(Hex[byte >> 4]);
    destino.append(Hex[byte & 0x0F]);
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

// A record's date: day, month and year bytes printed as hex digits, then
// only the decimal digits kept, as the terminal's BCD is read back as text.
void atualizarData(char data[8], const unsigned char* bytes, int seculo)
{
    QByteArray texto;
    anexarHex(texto, bytes[0]);
    texto.append('/');
    anexarHex(texto, bytes[1]);
    texto.append('/');
    texto.append(QByteArray::number(seculo).rightJustified(2, '0'));
    anexarHex(texto, bytes[2]);

    QByteArray digitos;
    for (char c : texto)
        if (c >= '0' && c <= '9')
            digitos.append(c);

    bool valida = false;
    if (digitos.size() >= 8) {
        const QDate d(digitos.mid(4, 4).toInt(), digitos.mid(2, 2).toInt(), digitos.left(2).toInt());
        valida = d.isValid();
        if (valida)
            std::memcpy(data, QByteArray(digitos.mid(4, 4) + digitos.mid(2, 2) + digitos.left(2)).constData(), 8);
    }
    if (!valida)
        std::memcpy(data, DataZero, 8);
}

void anexarHora(QByteArray& linha, unsigned char horas, unsigned char minutos)
{
    anexarHex(linha, horas);
    anexarHex(linha, minutos & 0x7F);
}

char tipoRegistro(unsigned char primeiroByte)
{
    const char digito = Hex[primeiroByte >> 4];
    return (digito == 'A' || digito == 'B' || digito == 'E') ? digito : 'F';
}

void decodificarPlano(LeitorRegistros& leitor, qint64 restante, const QByteArray& numero, int seculo,
                      ColetaDecodificada& saida)
{
    char data[8];
    std::memcpy(data, DataZero, 8);
    while (restante > 0) {
        const unsigned char* reg = leitor.ler(7);
        if (!reg)
            return;
        const bool temData = reg[5] & 0x80;
        if (temData) {
            const unsigned char* d = leitor.ler(3);
            if (!d)
                return;
            atualizarData(data, d, seculo);
            restante -= 3;
        }
        QByteArray& linha = saida.conteudo;
        linha.append(' ');
        linha.append(data, 8);
        anexarHora(linha, reg[6], reg[5]);
        linha.append("00 31 ");
        linha.append(tipoRegistro(reg[0]));
        linha.append("00000");
        for (int i = 1; i <= 4; ++i)
            anexarHex(linha, reg[i]);
        linha.append(' ');
        linha.append(numero);
        linha.append("\r\n");
        ++saida.registros;
        restante -= 7;
    }
}

void decodificarBlocos(LeitorRegistros& leitor, qint64 restante, int seculo, ColetaDecodificada& saida)
{
    char data[8];
    std::memcpy(data, DataZero, 8);
    while (restante > 0) {
        const unsigned char* cab = leitor.ler(9);
        if (!cab)
            return;
        qint64 noBloco = lerInteiro24(cab);
        QByteArray identificador;
        for (int i = 3; i < 9; ++i)
            anexarHex(identificador, cab[i]);
        restante -= 9;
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
            QByteArray& linha = saida.conteudo;
            linha.append(' ');
            linha.append(data, 8);
            anexarHora(linha, reg[4], reg[3]);
            linha.append("00 31 000000");
            for (int i = 0; i < 3; ++i)
                anexarHex(linha, reg[i]);
            linha.append("  ");
            linha.append(identificador);
            linha.append("\r\n");
            ++saida.registros;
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
    if (fluxo.size() < TamanhoMinimoFluxo) {
        saida.situacao = Situacao::ChecksumErrado;
        return saida;
    }

    const auto* bytes = reinterpret_cast<const unsigned char*>(fluxo.constData());
    const qsizetype fimDados = fluxo.size() - TamanhoChecksum;

    quint32 bits = 0;
    for (qsizetype i = 0; i < fimDados; ++i)
        bits += std::popcount(bytes[i]);
    if ((bits & 0xFFFFFF) != lerInteiro24(bytes + fimDados)) {
        saida.situacao = Situacao::ChecksumErrado;
        return saida;
    }

    QByteArray numero;
    for (int i = 3; i < 9; ++i)
        numero.append(Hex[bytes[i] & 0x0F]);
    saida.numeroRelogio = QString::fromLatin1(numero);
    saida.semDecodificacao = bytes[0] & 0x80;
    saida.situacao = Situacao::Valida;
    if (saida.semDecodificacao)
        return saida;

    const qint64 tamanhoRegistros = lerInteiro24(bytes) & 0x7FFFFF;
    LeitorRegistros leitor(bytes + TamanhoCabecalho, fimDados - TamanhoCabecalho);
    const qsizetype aReservar = std::min<qint64>(tamanhoRegistros, fimDados - TamanhoCabecalho);
    if (numero == "999999") {
        // 45 characters of line per 5 record bytes at most
        saida.conteudo.reserve(aReservar * 9 + 64);
        decodificarBlocos(leitor, tamanhoRegistros, seculo, saida);
    } else {
        // 42 characters of line per 7 record bytes at most
        saida.conteudo.reserve(aReservar * 6 + 64);
        decodificarPlano(leitor, tamanhoRegistros, numero, seculo, saida);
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
    QByteArray texto;
    texto.reserve(bytes.size() * 3);
    for (char c : bytes) {
        anexarHex(texto, static_cast<unsigned char>(c));
        texto.append('-');
    }
    return texto;
}

} // namespace vantilink
