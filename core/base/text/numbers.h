#pragma once

#include <QString>

#include <optional>

namespace quarvo {

// The one reading of an integer typed or collected as text: the whole text,
// blanks around it aside, must be a decimal number.
std::optional<qint64> inteiro(const QString& texto);

// The same, throwing Erro("'<texto>' não é um valor inteiro válido") when it is not one.
qint64 inteiroObrigatorio(const QString& texto);

} // namespace quarvo
