#pragma once

// Readable failure output for Qt text in gtest assertions.
#include <QString>

#include <ostream>

inline void PrintTo(const QString& texto, std::ostream* saida)
{
    *saida << '"' << texto.toStdString() << '"';
}
