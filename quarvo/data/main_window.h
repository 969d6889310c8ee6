#pragma once

#include <QMainWindow>
#include <QMap>
#include <QSet>

class QLabel;
class QMenu;

namespace quarvo {

struct Contexto;
struct PermissoesMenu;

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
    // Shows and enables only what the user may use (menus holding none of
    // it are hidden; the tool bar's buttons follow the actions they run).
    void AplicarPermissoesMenu(const PermissoesMenu& permissoes);

protected:
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void criarAcoes();
    // Enables the action and opens a new modal Janela each time it runs.
    template <typename Janela> void abrirAoAcionar(const QString& nomeAcao);
    void posicionarLogo();
    // The action runs code of the program (the others wait for their window).
    void implementar(QAction* acao);
    bool mostrarMenu(QMenu* menu, const QSet<QString>& permitidas, bool todas);

    Contexto& contexto_;
    QMap<QString, QAction*> acoes_;
    QSet<QString> implementadas_;
    QList<QPair<QAction*, QString>> botoesDaBarra_; // a button and the action it runs
    QList<QLabel*> paineis_;
    QLabel* imgLogoKelvaram_;
};

} // namespace quarvo
