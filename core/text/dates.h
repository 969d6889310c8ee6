#pragma once

#include <QDate>
#include <QString>

namespace quarvo {

// "Sexta, 11 de Dezembro de 2026": weekday, two-digit day, month name, year.
QString DataPorExtenso(const QDate& data);

// Reads a typed day from its decimal digits alone: day (1-2), month (3-4)
// and year (5-8), so "01/02/2026", "01022026" and "01-02-2026" agree.
// Throws Erro when they do not make a valid date.
QDate TextoParaData(const QString& texto);

} // namespace quarvo
