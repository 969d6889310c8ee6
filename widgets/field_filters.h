#pragma once

class QLineEdit;
class QString;

namespace quarvo {

// What a text field lets through as it is typed or pasted.

// Letters typed or pasted turn upper case; what the field is given to show
// stays as it is.
void emMaiusculas(QLineEdit* campo);
// Letters typed or pasted turn lower case.
void emMinusculas(QLineEdit* campo);
// Only text the whole expression matches (after upper-casing, when asked);
// anything else is refused.
void aceitarSomente(QLineEdit* campo, const QString& expressao, bool maiusculas = false);

} // namespace quarvo
