/*
 * Line edit validators that change the letter case as the user types, one kind also limiting the
 * text to a pattern.
 */
#include "quarvo/app/field_filters.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace quarvo {

namespace {

class MudarCaixa : public QValidator {
public:
    MudarCaixa(bool maiusculas, QObject* pai) : QValidator(pai), maiusculas_(maiusculas) {}
    State validate(QString& texto, int&) const override
    {
        // QLineEdit takes back the text the validator changed, which is how the typed letters
        // switch case.
        texto = maiusculas_ ? texto.toUpper() : texto.toLower();
        return Acceptable;
    }

private:
    bool maiusculas_;
};

class Filtro : public QRegularExpressionValidator {
public:
    Filtro(const QString& expressao, bool maiusculas, QObject* pai)
        : QRegularExpressionValidator(QRegularExpression(expressao), pai), maiusculas_(maiusculas)
    {
    }
    State validate(QString& texto, int& pos) const override
    {
        // The case changes before the match: with [A-Z]* and maiusculas, "ab" becomes "AB" and
        // passes.
        if (maiusculas_)
            texto = texto.toUpper();
        return QRegularExpressionValidator::validate(texto, pos);
    }

private:
    bool maiusculas_;
};

} // namespace

void emMaiusculas(QLineEdit* campo)
{
    campo->setValidator(new MudarCaixa(true, campo));
}

void emMinusculas(QLineEdit* campo)
{
    campo->setValidator(new MudarCaixa(false, campo));
}

// A field holds one validator, so calling emMaiusculas afterwards would drop the pattern;
// maiusculas combines both.
void aceitarSomente(QLineEdit* campo, const QString& expressao, bool maiusculas)
{
    campo->setValidator(new Filtro(expressao, maiusculas, campo));
}

} // namespace quarvo
