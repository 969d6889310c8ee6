#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QVBoxLayout;

namespace quarvo {

struct SessaoAtual;
class ArquivoIni;
class BarraDeBotoes;

// The plain window: header with the title, the derived window's content, a
// tool bar for its buttons and the status bar.
class T_FPai : public QDialog {
    Q_OBJECT
public:
    T_FPai(const SessaoAtual& sessao, QWidget* pai = nullptr);

    void definirTitulo(const QString& titulo);
    // A window whose contents never grow: this size (or the contents' least,
    // if larger), neither resizable nor maximisable.
    void fixarTamanho(QSize tamanho);
    // A resizable window that opens at the size it had when last closed,
    // kept under its class name in the section JANELAS of the file.
    void lembrarTamanho(ArquivoIni& ini);
    QVBoxLayout* conteudo() const { return conteudo_; }
    BarraDeBotoes* barraDeFerramentas() const { return barra_; }
    QAction* actOk() const { return actOk_; }
    QAction* actCancelar() const { return actCancelar_; }

protected:
    void hideEvent(QHideEvent* evento) override;

private:
    QString chaveDoTamanho() const;

    ArquivoIni* ini_ = nullptr;
    QLabel* titulo_;
    QVBoxLayout* conteudo_;
    BarraDeBotoes* barra_;
    QAction* actOk_;
    QAction* actCancelar_;
};

} // namespace quarvo
