#pragma once

class QApplication;

namespace quarvo {

// What every run of the desktop program sets before its first window: Qt's
// own texts and the number and date formats in Brazilian Portuguese, and
// Enter acting as Tab in every window.
void prepararAplicacao(QApplication& app);

} // namespace quarvo
