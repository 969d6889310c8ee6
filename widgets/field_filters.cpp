/*
 * Restricts line edits in two ways: an event filter that changes the case of keys and pastes
 * before the field handles them, and a validator that judges the whole text at every change. Both
 * helpers are children of their field and are deleted with it, so callers keep no pointer.
 */
#include "widgets/field_filters.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace quarvo {

namespace {

// Changes the case of what is typed or pasted only: a validator would also
// rewrite a stored value as soon as a record is shown, and saving an
// unrelated change would store it changed.
class MudarCaixa : public QObject {
public:
    MudarCaixa(bool maiusculas, QLineEdit* campo) : QObject(campo), maiusculas_(maiusculas) { campo->installEventFilter(this); }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        if (evento->type() != QEvent::KeyPress)
            return false;
        auto* campo = static_cast<QLineEdit*>(alvo);
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        // Stays empty for Ctrl, Alt and Meta combinations other than paste, which lets shortcuts
        // through.
        QString texto;
        if (tecla->matches(QKeySequence::Paste))
            texto = QGuiApplication::clipboard()->text();
        else if (!(tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            texto = tecla->text();
        // Backspace and Enter carry control characters as their text, so isPrint leaves them to
        // the field. Read-only fields are left out because insert() works on them too.
        if (texto.isEmpty() || !texto.at(0).isPrint() || campo->isReadOnly())
            return false;
        const QString mudado = maiusculas_ ? texto.toUpper() : texto.toLower();
        // In upper case mode "a" is inserted as "A" and its key consumed, while "A" or "7" takes
        // the field's normal path.
        if (mudado == texto && !tecla->matches(QKeySequence::Paste))
            return false;
        campo->insert(mudado);
        return true;
    }

private:
    bool maiusculas_;
};

class Filtro : public QRegularExpressionValidator {
public:
    Filtro(const QString& expressao, bool maiusculas, QObject* pai)
        : QRegularExpressionValidator(QRegularExpression(expressao), pai), maiusculas_(maiusculas)
    {}
    State validate(QString& texto, int& pos) const override
    {
        // Changing the referenced text is how a validator rewrites the input. It comes before the
        // match, so the expression has to be written for upper case letters.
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
    new MudarCaixa(true, campo);
}

void emMinusculas(QLineEdit* campo)
{
    new MudarCaixa(false, campo);
}

void aceitarSomente(QLineEdit* campo, const QString& expressao, bool maiusculas)
{
    campo->setValidator(new Filtro(expressao, maiusculas, campo));
}

} // namespace quarvo
