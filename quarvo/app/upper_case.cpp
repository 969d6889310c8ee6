/*
 * Gives a line edit a validator that accepts any text and rewrites it to upper case in place at
 * each check.
 */
#include "quarvo/app/upper_case.h"

#include <QLineEdit>
#include <QValidator>

namespace quarvo {

namespace {

class Maiusculas : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& texto, int&) const override
    {
        texto = texto.toUpper();
        return Acceptable;
    }
};

} // namespace

void emMaiusculas(QLineEdit* campo)
{
    campo->setValidator(new Maiusculas(campo));
}

} // namespace quarvo
