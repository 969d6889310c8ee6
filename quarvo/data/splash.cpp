#include "quarvo/data/splash.h"

#include "quarvo/data/pictures.h"

#include <QPainter>
#include <QScreen>

namespace quarvo {

TFmSplash::TFmSplash(const QString& versao) : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), versao_(versao)
{
    // Not kept on top: the start-up dialogs and boxes are its children and
    // must show above it.
    setFixedSize(499, 350);
    setWindowOpacity(230.0 / 255.0);
    move(screen()->availableGeometry().center() - rect().center());
}

void TFmSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient fundo(0, 0, 0, height());
    fundo.setColorAt(0, QColor(51, 94, 168));
    fundo.setColorAt(1, QColor(20, 40, 80));
    p.fillRect(rect(), fundo);
    const QPixmap logo = logotipo(90);
    p.drawPixmap((width() - logo.width()) / 2, 90, logo);
    p.setPen(Qt::white);
    p.drawText(QRect(0, height() - 40, width() - 16, 30), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Versão: ") + versao_);
}

} // namespace quarvo
