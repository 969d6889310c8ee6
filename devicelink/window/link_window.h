#pragma once

#include <QDialog>

#include <functional>

class QPlainTextEdit;
class QFrame;
class QLabel;

namespace vantilink {

// The small modal window of one exchange: a title band, the status memo, the
// receive indicator and the count of bytes received. It has no window
// buttons and refuses to close while the exchange is busy.
class LinkWindow : public QDialog {
    Q_OBJECT
public:
    // pai: the window the exchange was asked from, which it stays above.
    LinkWindow(std::function<bool()> podeFechar, QWidget* pai);

    void mostrar(const QString& linha);
    void limpar();
    // bytes: the block just received; total: everything received so far.
    void indicarRecepcao(qsizetype bytes, qsizetype total);
    void encerrar();

Q_SIGNALS:
    void mostrada();

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void reject() override;

private:
    std::function<bool()> podeFechar_;
    QPlainTextEdit* memo_;
    QFrame* indicador_;
    QLabel* recebidos_;
    bool indicadorAceso_ = false;
    bool jaMostrada_ = false;
    bool encerrando_ = false;
};

} // namespace vantilink
