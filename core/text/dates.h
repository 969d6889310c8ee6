#pragma once

#include <QDate>
#include <QString>

namespace quarvo {

// "Sexta, 11 de Dezembro de 2026": weekday, two-digit day, month name, year.
QString DataPorExtenso(const QDate& data);

} // namespace quarvo
