#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// What the simulated terminal holds: its number and the records an operator
// entered, in entry order.
struct RegistroSimulado {
    QDateTime momento;
    char tipo = 'A'; // record type, one hex digit
    QByteArray valor; // eight digits, packed two per byte on the wire
};

struct MemoriaTerminal {
    QByteArray numero = "000123";
    QList<RegistroSimulado> registros;
};

// Text description, one item per line ('#' starts a comment):
//   terminal 000123
//   12/12/2026 06:30 A 00012345
// Throws std::runtime_error with the line number on a malformed line.
MemoriaTerminal lerDescricao(const QString& caminho);

// N records spread over consecutive days, types A, B, E, F in turn.
MemoriaTerminal gerarRegistros(int quantidade, const QByteArray& numero);

// The collection stream the terminal sends after "DAD" (flat layout): length,
// terminal number, records (a date only when it changes), 1-bit checksum.
QByteArray fluxoColeta(const MemoriaTerminal& memoria);
