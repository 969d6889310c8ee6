#pragma once

class QAction;
class QWidget;

namespace quarvo {

class BarraDeBotoes;

// The seven actions of every record window, with their captions and hints.
struct AcoesDeRegistro {
    QAction* incluir;
    QAction* alterar;
    QAction* excluir;
    QAction* gravar;
    QAction* cancelar;
    QAction* localizar;
    QAction* sair;
};

// Creates them, owned by dono, and lays them on the bar as record windows
// show them: Incluir, Alterar, Excluir | Gravar, Cancelar | Localizar | Fechar.
AcoesDeRegistro criarAcoesDeRegistro(QWidget* dono, BarraDeBotoes* barra);

// The record windows' keys: Esc cancels the edit, Insert includes, F3
// searches (or puts the cursor in the search box when searching is not
// possible now). Each acts through its action, so a disabled one does
// nothing. True when the key was one of them.
bool atenderTeclaDeRegistro(int tecla, const AcoesDeRegistro& acoes, QWidget* caixaDeBusca);

} // namespace quarvo
