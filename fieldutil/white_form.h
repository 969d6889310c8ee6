#pragma once

#include <QPalette>
#include <QWidget>

namespace fieldcol {

// The field program's windows are white, with everything placed on them.
inline void pintarDeBranco(QWidget* janela)
{
    QPalette paleta = janela->palette();
    paleta.setColor(QPalette::Window, Qt::white);
    janela->setPalette(paleta);
    janela->setAutoFillBackground(true);
}

} // namespace fieldcol
