#pragma once

#include <QMainWindow>
#include <QMap>

class QLabel;

namespace quarvo {

struct Contexto;

// The program's one long-lived window: every function as an action of its
// menus and tool bar, the unit chosen for the run in its status bar.
class TfmMain : public QMainWindow {
    Q_OBJECT
public:
    // Runs the company/unit selection; throws FimDoPrograma when the user
    // leaves there.
    explicit TfmMain(Contexto& contexto, QWidget* pai = nullptr);

    QAction* acao(const QString& nome) const { return acoes_.value(nome); }
    const QMap<QString, QAction*>& acoes() const { return acoes_; }
    QStringList textosDaBarraDeStatus() const;

protected:
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void criarAcoes();
    // Enables the action and opens a new modal Janela each time it runs.
    template <typename Janela>
    void abrirAoAcionar(const QString& nomeAcao);
    void posicionarLogo();

    Contexto& contexto_;
    QMap<QString, QAction*> acoes_;
    QList<QLabel*> paineis_;
    QLabel* imgLogoKelvaram_;
};

} // namespace quarvo
