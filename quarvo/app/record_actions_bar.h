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

} // namespace quarvo
