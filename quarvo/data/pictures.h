#pragma once

#include <QPixmap>

namespace quarvo {

// The program's pictures, drawn rather than shipped as files.
QPixmap logotipo(int altura);
QPixmap faixaLateral(int largura, int altura);

} // namespace quarvo
