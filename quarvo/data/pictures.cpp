#include "quarvo/data/pictures.h"

#include <QLinearGradient>
#include <QPainter>

namespace quarvo {

QPixmap logotipo(int altura)
{
    QPixmap imagem(altura * 7 / 2, altura);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(51, 94, 168));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(0, 0, altura, altura));
    p.setPen(Qt::white);
    QFont fonte(QStringLiteral("Arial"));
    fonte.setBold(true);
    fonte.setPixelSize(altura * 6 / 10);
    p.setFont(fonte);
    p.drawText(QRectF(0, 0, altura, altura), Qt::AlignCenter, QStringLiteral("q"));
    p.setPen(QColor(51, 94, 168));
    fonte.setPixelSize(altura / 2);
    p.setFont(fonte);
    p.drawText(QRectF(altura + altura / 6, 0, altura * 5 / 2, altura), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("quarvo"));
    return imagem;
}

QPixmap faixaLateral(int largura, int altura)
{
    QPixmap imagem(largura, altura);
    QPainter p(&imagem);
    QLinearGradient degrade(0, 0, largura, 0);
    degrade.setColorAt(0, QColor(51, 94, 168));
    degrade.setColorAt(1, Qt::white);
    p.fillRect(imagem.rect(), degrade);
    return imagem;
}

} // namespace quarvo
