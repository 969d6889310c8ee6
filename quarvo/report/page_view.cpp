/*
 * Draws one A4 page of a report on screen: mostrar stores the page and zoom and fixes the widget's
 * size, and paintEvent draws from those stored values.
 */
#include "quarvo/report/page_view.h"

#include "core/report/report.h"

#include <QPainter>

namespace quarvo {

VisaoDaPagina::VisaoDaPagina(const Relatorio& relatorio, QWidget* pai) : QWidget(pai), relatorio_(relatorio)
{
    setObjectName(QStringLiteral("visaoDaPagina"));
}

QSizeF VisaoDaPagina::tamanhoDaPagina() const
{
    // At 96 dpi this gives 3.78 pixels per mm, so a page of about 794 by 1123.
    const double porMm = logicalDpiX() / 25.4;
    return {210 * porMm, 297 * porMm};
}

void VisaoDaPagina::mostrar(int pagina, double zoom)
{
    pagina_ = pagina;
    zoom_ = zoom;
    setFixedSize((tamanhoDaPagina() * zoom).toSize());
    update();
}

void VisaoDaPagina::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(zoom_, zoom_);
    relatorio_.desenharPagina(p, pagina_);
}

} // namespace quarvo
