#pragma once

#include <QPixmap>

namespace quarvo {

// The program's pictures, drawn rather than shipped as files.
QPixmap logotipo(int altura);
QPixmap faixaLateral(int largura, int altura);

// The login's full-size background: the blue band with the logo above a
// light field where the labels read in dark blue.
QPixmap fundoDoLogin(int largura, int altura);

} // namespace quarvo
