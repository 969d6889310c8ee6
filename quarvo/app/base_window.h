#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QToolBar;
class QVBoxLayout;

namespace quarvo {

struct SessaoAtual;

// The plain window: header with the title, the derived window's content, a
// tool bar for its buttons and the status bar.
class T_FPai : public QDialog {
    Q_OBJECT
public:
    T_FPai(const SessaoAtual& sessao, QWidget* pai = nullptr);

    void definirTitulo(const QString& titulo);
    QVBoxLayout* conteudo() const { return conteudo_; }
    QToolBar* barraDeFerramentas() const { return barra_; }
    QAction* actOk() const { return actOk_; }
    QAction* actCancelar() const { return actCancelar_; }

private:
    QLabel* titulo_;
    QVBoxLayout* conteudo_;
    QToolBar* barra_;
    QAction* actOk_;
    QAction* actCancelar_;
};

} // namespace quarvo
