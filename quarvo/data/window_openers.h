#pragma once

namespace quarvo {

struct Contexto;

// Fills the context's openers with the program's windows: the review, the
// correction, the SAP export, the preview, the iButton reader and the e-mail
// composition. The main window does it as it opens; a test that opens one
// window from another does it on its own context.
void ligarAberturas(Contexto& contexto);

} // namespace quarvo
