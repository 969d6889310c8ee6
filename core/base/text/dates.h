#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace quarvo {

// "Sexta, 11 de Dezembro de 2026": weekday, two-digit day, month name, year.
QString DataPorExtenso(const QDate& data);

// "Sexta, 05 de Março  de 2010 as 14:30:05": the moment of a kept
// collection file as its lists show it (two spaces after the month, as the
// field program has always written it).
QString DataPorExtensoHora(const QDateTime& momento);

// Reads a typed day from its decimal digits alone: day (1-2), month (3-4)
// and year (5-8), so "01/02/2026", "01022026" and "01-02-2026" agree.
// Throws Erro when they do not make a valid date.
QDate TextoParaData(const QString& texto);

// A moment the server gave as the digits yyyymmddhhnnss (Dialeto::
// dataHoraEmDigitos), as a naive date-time: no time-zone rules apply, so
// building a season of them costs nothing and they compare as written.
// Invalid for a missing value (0, as a null reads).
QDateTime momentoDosDigitos(qint64 digitos);
// "yyyy-MM-dd" separador "HH:mm:ss", composed digit by digit: the date's
// own formatting dominates where many moments are written. nullopt for an
// invalid moment or a year outside 0 to 9999, which the caller formats its
// own way.
std::optional<QString> textoDoMomento(const QDate& dia, const QTime& hora, QChar separador);
// The naive date-time of a day's midnight, to compare with those.
QDateTime meiaNoiteNaive(const QDate& dia);

} // namespace quarvo
