/*
 * Wraps a QProgressBar in three callbacks that share its pointer, so the bar must outlive the run
 * that calls them.
 */
#include "quarvo/app/progress_bar.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace quarvo {

Acompanhamento acompanharNaBarra(QProgressBar* barra)
{
    return {[barra](int total) {
                barra->setRange(0, qMax(total, 1));
                barra->setValue(0);
            },
            [barra] {
                // Steps beyond the total stay at the maximum, and the percent format replaces any
                // text the third callback put there.
                barra->setValue(qMin(barra->value() + 1, barra->maximum()));
                barra->setFormat(QStringLiteral("%p%"));
                QCoreApplication::processEvents();
            },
            // Shown on the bar itself, painted before the wait begins.
            [barra](const QString& texto) {
                barra->setTextVisible(true);
                barra->setFormat(texto);
                barra->repaint();
                QCoreApplication::processEvents();
            }};
}

void concluirBarra(QProgressBar* barra)
{
    // A maximum of 0 has no full position to show.
    if (barra->maximum() == 0)
        barra->setRange(0, 1);
    barra->setValue(barra->maximum());
}

} // namespace quarvo
