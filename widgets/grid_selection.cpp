/*
 * Changes the two selection colours in a copy of the view's palette, for active and inactive
 * windows alike.
 */
#include "widgets/grid_selection.h"

#include <QAbstractItemView>

namespace quarvo {

void selecaoMarinho(QAbstractItemView* grade)
{
    QPalette paleta = grade->palette();
    paleta.setColor(QPalette::Highlight, Qt::darkBlue);
    paleta.setColor(QPalette::HighlightedText, Qt::white);
    grade->setPalette(paleta);
}

} // namespace quarvo
