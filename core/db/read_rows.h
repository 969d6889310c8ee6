#pragma once

// The rows of a large read, handed over one at a time with their values
// converted exactly as QSqlQuery::value(i).toLongLong() and .toString()
// would convert them, without a QVariant per value.
#include <QString>

#include <functional>

namespace quarvo {

class LinhaLida {
public:
    virtual bool nulo(int coluna) const = 0;
    // 0 for null and for a text that is not a whole number.
    virtual qint64 inteiro(int coluna) const = 0;
    // For null: a null string, or "0" for an integer column.
    virtual QString texto(int coluna) const = 0;

protected:
    ~LinhaLida() = default;
};

// Gets each row of a read; it must not use the connection meanwhile.
using CadaLinhaLida = std::function<void(const LinhaLida&)>;

} // namespace quarvo
