/*
 * Builds one set of QAction objects, places it on a button bar and maps three keys to it, so a key
 * and its button run the same slots under the same enabled state.
 */
#include "quarvo/app/record_actions_bar.h"

#include "widgets/button_bar.h"

#include <QAction>

namespace quarvo {

namespace {

QAction* acao(QWidget* dono, const char* texto, const char* dica)
{
    auto* a = new QAction(QString::fromUtf8(texto), dono);
    a->setToolTip(QString::fromUtf8(dica));
    return a;
}

} // namespace

bool atenderTeclaDeRegistro(int tecla, const AcoesDeRegistro& acoes, QWidget* caixaDeBusca)
{
    switch (tecla) {
    case Qt::Key_Escape:
        acoes.cancelar->trigger();
        return true;
    case Qt::Key_Insert:
        acoes.incluir->trigger();
        return true;
    case Qt::Key_F3:
        // trigger() on a disabled action does nothing, so without this test F3 would be consumed
        // with no effect while searching is off.
        if (acoes.localizar->isEnabled())
            acoes.localizar->trigger();
        else
            caixaDeBusca->setFocus();
        return true;
    default:
        return false;
    }
}

AcoesDeRegistro criarAcoesDeRegistro(QWidget* dono, BarraDeBotoes* barra)
{
    // The struct is filled by position, so this order must match the order of the fields in
    // AcoesDeRegistro.
    const AcoesDeRegistro a{
        acao(dono, "&Incluir", "Incluir novo registro"),
        acao(dono, "&Alterar", "Alterar registro"),
        acao(dono, "&Excluir", "Excluir registro atual"),
        acao(dono, "&Gravar", "Gravar as alterações"),
        acao(dono, "&Cancelar", "Cancelar edição do registro"),
        acao(dono, "&Localizar", "Localizar um registro"),
        acao(dono, "&Fechar", "Fechar tela"),
    };
    barra->addActions({a.incluir, a.alterar, a.excluir});
    barra->addSeparator();
    barra->addActions({a.gravar, a.cancelar});
    barra->addSeparator();
    barra->addAction(a.localizar);
    barra->addSeparator();
    barra->addAction(a.sair);
    return a;
}

} // namespace quarvo
