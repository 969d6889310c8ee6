#pragma once

class QApplication;

namespace quarvo {

// Before the QApplication exists: the toolkit's own widgets that format
// times by the desktop's locale (the file dialog's dates) do it as in
// Brazil, unless the user forced a locale of his own with LC_ALL. Numbers
// are left to the desktop: the C library's decimal point stays as it is.
void prepararAmbiente();

// What every run of the desktop program sets before its first window: Qt's
// own texts and the number and date formats in Brazilian Portuguese, and
// Enter acting as Tab in every window.
void prepararAplicacao(QApplication& app);

} // namespace quarvo
