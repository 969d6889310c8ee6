#pragma once

#include <QByteArray>
#include <QString>

namespace vantilink {

// Turns the bytes a terminal sends after "DAD" into the lines of the
// collection file. Pure: no files, no port; linear in the stream length.
struct ColetaDecodificada {
    enum class Situacao {
        Vazia, // nothing was received
        ChecksumErrado, // the 1-bit count differs, or the stream is too short to hold one
        Incompleta, // checksum matches but the records run past the received bytes
        Valida,
    };
    Situacao situacao = Situacao::Vazia;
    QString numeroRelogio;
    bool semDecodificacao = false;
    QByteArray conteudo; // the collection file: one CR LF terminated line per record
    int registros = 0;
};

// Smallest stream that holds the 9 header bytes and the 3 checksum bytes.
inline constexpr qsizetype TamanhoMinimoFluxo = 12;

// seculo: the first two digits of the current year, used to complete the
// two-digit years of the records.
ColetaDecodificada decodificarColeta(const QByteArray& fluxo, int seculo);

// The dump form of received bytes: two upper-case hex digits and "-" per byte.
QByteArray textoRecebido(const QByteArray& bytes);

} // namespace vantilink
