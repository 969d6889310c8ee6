#pragma once

#include <QDialog>

#include <functional>

class QPlainTextEdit;
class QFrame;

namespace vantilink {

// The small modal window of one exchange: a title band, the status memo and
// the receive indicator. It refuses to close while the exchange is busy.
class LinkWindow : public QDialog {
    Q_OBJECT
public:
    explicit LinkWindow(std::function<bool()> podeFechar);

    void mostrar(const QString& linha);
    void limpar();
    void indicarRecepcao(qsizetype bytes);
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
    bool indicadorAceso_ = false;
    bool jaMostrada_ = false;
    bool encerrando_ = false;
};

} // namespace vantilink
