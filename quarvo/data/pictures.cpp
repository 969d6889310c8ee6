/*
 * Paints the program's pictures with QPainter at the size the caller asks for and returns each as
 * a new QPixmap, keeping nothing between calls. The login background reuses the logo at a quarter
 * of its own height. A QPixmap needs a running QGuiApplication, so call these after it is created.
 */
#include "quarvo/data/pictures.h"

#include <QLinearGradient>
#include <QPainter>

namespace quarvo {

QPixmap logotipo(int altura)
{
    // The width is three and a half times the height, multiplied before dividing: a height of 90
    // gives 315 by 90.
    QPixmap imagem(altura * 7 / 2, altura);
    // A new QPixmap has undefined contents; without this fill, noise would show around the disc.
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

QPixmap fundoDoLogin(int largura, int altura)
{
    QPixmap imagem(largura, altura);
    QPainter p(&imagem);
    QLinearGradient claro(0, 0, 0, altura);
    claro.setColorAt(0, Qt::white);
    claro.setColorAt(1, QColor(214, 226, 245));
    p.fillRect(imagem.rect(), claro);
    p.fillRect(0, 0, largura, 10, QColor(51, 94, 168));
    p.fillRect(0, 10, largura, 3, QColor(230, 170, 0));
    const QPixmap logo = logotipo(altura / 4);
    p.drawPixmap(24, 26, logo);
    p.setPen(QColor(51, 94, 168));
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so shrinking
    // it keeps the right and bottom edges inside the picture.
    p.drawRect(imagem.rect().adjusted(0, 0, -1, -1));
    return imagem;
}

} // namespace quarvo
