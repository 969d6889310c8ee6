/*
 * Builds the frame shared by windows: a painted title band for the top and a status bar with four
 * centred panels. The widgets belong to the parent given, and callers place them in their own
 * layouts.
 */
#include "widgets/window_frame.h"

#include "core/base/text/dates.h"
#include "core/session.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>

namespace quarvo {

namespace {

const QColor Azul(51, 94, 168);

class Cabecalho : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Azul);
        // The last 4 pixels fade from blue to white over the solid fill; in a band 41 high these
        // are rows 37 to 40.
        QLinearGradient degrade(0, height() - 4, 0, height());
        degrade.setColorAt(0, Azul);
        degrade.setColorAt(1, Qt::white);
        p.fillRect(QRect(0, height() - 4, width(), 4), degrade);
    }
};

// largura is a minimum, so a longer text widens its panel.
QLabel* painel(QStatusBar* barra, const QString& texto, int largura)
{
    auto* rotulo = new QLabel(texto, barra);
    rotulo->setAlignment(Qt::AlignCenter);
    rotulo->setMinimumWidth(largura);
    barra->addWidget(rotulo);
    return rotulo;
}

} // namespace

QWidget* criarCabecalho(QWidget* pai, QLabel*& titulo)
{
    auto* cabecalho = new Cabecalho(pai);
    cabecalho->setFixedHeight(41);
    auto* layout = new QHBoxLayout(cabecalho);
    // The bottom margin of 4 keeps the white title clear of the fading strip.
    layout->setContentsMargins(10, 0, 10, 4);
    titulo = new QLabel(cabecalho);
    titulo->setObjectName(QStringLiteral("lbTitulojanela"));
    QFont fonte(QStringLiteral("Arial"));
    fonte.setBold(true);
    fonte.setPointSize(12);
    titulo->setFont(fonte);
    titulo->setStyleSheet(QStringLiteral("color: white"));
    layout->addWidget(titulo);
    layout->addStretch();
    return cabecalho;
}

QStatusBar* criarBarraDeStatus(QWidget* pai, const SessaoAtual& sessao)
{
    auto* barra = new QStatusBar(pai);
    barra->setObjectName(QStringLiteral("statusbar1"));
    barra->setSizeGripEnabled(false);
    // The texts are taken once, at creation: a later change in sessao or of the day does not reach
    // the bar.
    painel(barra, sessao.NomeEmpresa, 200);
    painel(barra, sessao.VersaoPrograma, 80);
    painel(barra, sessao.Login, 120);
    painel(barra, DataPorExtenso(QDate::currentDate()), 50);
    return barra;
}

} // namespace quarvo
