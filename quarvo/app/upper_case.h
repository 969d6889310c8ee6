#pragma once

class QLineEdit;

namespace quarvo {

// Letters in the field turn upper case as they are typed or pasted.
void emMaiusculas(QLineEdit* campo);

} // namespace quarvo
