#pragma once

#include <QWidget>

namespace quarvo {

class Relatorio;

// One page of a report drawn at a zoom, straight from the engine: only the
// page on screen is ever drawn.
class VisaoDaPagina : public QWidget {
    Q_OBJECT
public:
    VisaoDaPagina(const Relatorio& relatorio, QWidget* pai = nullptr);

    void mostrar(int pagina, double zoom);
    int pagina() const { return pagina_; }
    double zoom() const { return zoom_; }
    // The page's size at zoom 1 on this screen.
    QSizeF tamanhoDaPagina() const;

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    const Relatorio& relatorio_;
    int pagina_ = 0;
    double zoom_ = 1;
};

} // namespace quarvo
