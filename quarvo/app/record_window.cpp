/*
 * Runs the edit cycle of one dataset in a dialog. Each action checks flags computed from the
 * permissions and the dataset's state, works on the dataset and the transaction inside tentar,
 * then refreshes the buttons and, except after alterar, the fields. Widgets registered with
 * vincular reach the dataset through a model and a mapper. showEvent opens the dataset and builds
 * the first mapping, so a binding made later waits for the next mostrarRegistro.
 */
#include "quarvo/app/record_window.h"

#include "core/base/errors.h"
#include "core/data/dataset_model.h"
#include "quarvo/app/context.h"
#include "quarvo/app/field_binding.h"
#include "quarvo/app/record_actions_bar.h"
#include "widgets/button_bar.h"
#include "widgets/enter_as_tab.h"
#include "widgets/messages.h"
#include "widgets/window_frame.h"

#include <QAction>
#include <QApplication>
#include <QDataWidgetMapper>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QVBoxLayout>

namespace quarvo {

T_FPaiDB::T_FPaiDB(Contexto& contexto, Dataset& dataset, QWidget* pai)
    : QDialog(pai), contexto_(contexto), dataset_(dataset), modelo_(new ModeloDataset(dataset, this)), mapeador_(new QDataWidgetMapper(this))
{
    mapeador_->setModel(modelo_);
    mapeador_->setItemDelegate(new DelegadoDeCampos(mapeador_));
    // Typed values stay in the widgets until gravar calls submit(). With automatic submission,
    // leaving a field would already write it to the model.
    mapeador_->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    setWindowTitle(TituloAplicacao);
    resize(660, 292);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QWidget* cabecalho = criarCabecalho(this, titulo_);
    edPesquisa_ = new QLineEdit(cabecalho);
    marcarComoBusca(edPesquisa_);
    edPesquisa_->setObjectName(QStringLiteral("edPesquisa"));
    edPesquisa_->setToolTip(QStringLiteral("Digite aqui um texto e tecle ENTER para iniciar a pesquisa do texto digitado"));
    edPesquisa_->setMaximumWidth(200);
    static_cast<QHBoxLayout*>(cabecalho->layout())->addWidget(edPesquisa_);
    // A search while a record is edited would drop the edit: Enter waits.
    connect(edPesquisa_, &QLineEdit::returnPressed, this, [this] {
        if (!edPesquisa_->text().isEmpty() && !editando())
            localizar(true);
    });
    layout->addWidget(cabecalho);

    auto* centro = new QWidget(this);
    conteudo_ = new QVBoxLayout(centro);
    layout->addWidget(centro, 1);

    auto* barra = new BarraDeBotoes(this);
    const AcoesDeRegistro acoesDaBarra = criarAcoesDeRegistro(this, barra);
    ActIncluir = acoesDaBarra.incluir;
    ActAlterar = acoesDaBarra.alterar;
    ActExcluir = acoesDaBarra.excluir;
    ActGravar = acoesDaBarra.gravar;
    ActCancelar = acoesDaBarra.cancelar;
    ActLocalizar = acoesDaBarra.localizar;
    ActSair = acoesDaBarra.sair;
    layout->addWidget(barra);
    layout->addWidget(criarBarraDeStatus(this, contexto.sessao));

    connect(ActIncluir, &QAction::triggered, this, &T_FPaiDB::incluir);
    connect(ActAlterar, &QAction::triggered, this, &T_FPaiDB::alterar);
    connect(ActExcluir, &QAction::triggered, this, &T_FPaiDB::excluir);
    connect(ActGravar, &QAction::triggered, this, [this] { gravar(); });
    connect(ActCancelar, &QAction::triggered, this, &T_FPaiDB::cancelar);
    connect(ActLocalizar, &QAction::triggered, this, [this] {
        // The flags are computed afresh here, so a state that changed since the last
        // atualizarAcoes still counts.
        if (acoes().localizar)
            localizar(false);
    });
    connect(ActSair, &QAction::triggered, this, &QDialog::close);

    // The window sees the keys before its controls.
    qApp->installEventFilter(this);
}

void T_FPaiDB::definirTitulo(const QString& titulo)
{
    titulo_->setText(titulo);
}

void T_FPaiDB::vincular(QWidget* campo, const QString& nomeCampo)
{
    vinculos_.append({campo, nomeCampo});
}

// The fields' columns are known once the dataset has read its columns.
void T_FPaiDB::mapear()
{
    modelo_->atualizar();
    // Old mappings go first because column numbers can differ after a reopen. A field whose column
    // comes back negative stays unmapped.
    mapeador_->clearMapping();
    for (const auto& [campo, nome] : vinculos_) {
        const int coluna = modelo_->coluna(nome);
        if (coluna >= 0)
            mapeador_->addMapping(campo, coluna);
    }
    mapeador_->setCurrentIndex(modelo_->linhaAtual());
    // The mapper leaves an invalid row's fields as they were: the last
    // record deleted would stay on screen.
    if (modelo_->linhaAtual() < 0)
        for (const auto& [campo, nome] : vinculos_)
            mostrarSemRegistro(campo);
}

void T_FPaiDB::localizar(bool) {}

// The dataset is closed before the parameter changes, so that abrir reads with the new value. The
// window is refreshed even after a failure, to match whatever state the dataset was left in.
void T_FPaiDB::abrirRegistro(const QString& parametro, const QVariant& valor)
{
    tentar(QStringLiteral("Não foi possível abrir o registro."), [&] {
        dataset_.fechar();
        dataset_.definirParametro(parametro, valor);
        dataset_.abrir();
    });
    mostrarRegistro();
}

bool T_FPaiDB::confirmarExclusao()
{
    return perguntar(this, QStringLiteral("Confirma a exclusão do registro?"), true);
}

bool T_FPaiDB::editando() const
{
    return dataset_.estado() == Dataset::Estado::Inserindo || dataset_.estado() == Dataset::Estado::Editando;
}

T_FPaiDB::~T_FPaiDB()
{
    qApp->removeEventFilter(this);
}

// Installed on the application, this sees the events of every window. The window() test leaves
// alone the keys typed elsewhere, so Esc in a question box opened from here does not cancel the
// edit. A record key is consumed even when its action is disabled, which keeps Esc from reaching
// QDialog and closing the window.
bool T_FPaiDB::eventFilter(QObject* alvo, QEvent* evento)
{
    if (evento->type() != QEvent::KeyPress || !isVisible())
        return QDialog::eventFilter(alvo, evento);
    auto* widget = qobject_cast<QWidget*>(alvo);
    if (!widget || widget->window() != this)
        return QDialog::eventFilter(alvo, evento);
    if (atenderTeclaDeRegistro(static_cast<QKeyEvent*>(evento)->key(),
                               {ActIncluir, ActAlterar, ActExcluir, ActGravar, ActCancelar, ActLocalizar, ActSair}, edPesquisa_))
        return true;
    return QDialog::eventFilter(alvo, evento);
}

AcoesRegistro T_FPaiDB::acoes() const
{
    return acoesHabilitadas(permissoes_, dataset_.estado(), !dataset_.vazio());
}

void T_FPaiDB::atualizarAcoes()
{
    const AcoesRegistro a = acoes();
    ActIncluir->setEnabled(a.incluir);
    ActAlterar->setEnabled(a.alterar);
    ActExcluir->setEnabled(a.excluir);
    ActGravar->setEnabled(a.gravar);
    ActCancelar->setEnabled(a.cancelar);
    ActLocalizar->setEnabled(a.localizar);
    // Fields follow the same flag as the Gravar button, so typing is allowed just when saving is.
    const bool editando = a.gravar;
    for (const auto& [campo, nome] : vinculos_)
        permitirEdicao(campo, editando);
    // Called last, so an override finds buttons and fields already in their new state.
    registroMudou();
}

void T_FPaiDB::mostrarRegistro()
{
    mapear();
    atualizarAcoes();
}

// Runs a step and turns its failure into a message box; the result tells whether it reached its
// end. A step that throws halfway keeps what it had already done, so undoing that is up to the
// caller. Exceptions of types other than these two pass through.
bool T_FPaiDB::tentar(const QString& oQueFalhou, const std::function<void()>& passo)
{
    try {
        passo();
        return true;
    } catch (const Recusa& recusa) {
        informar(this, recusa.mensagem());
    } catch (const Erro& erro) {
        mostrarErro(this, oQueFalhou, erro);
    }
    return false;
}

void T_FPaiDB::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    tentar(QStringLiteral("Não foi possível abrir os registros."), [this] {
        // Permissions come before the dataset because acoes() combines both. If reading them
        // throws, the dataset is not opened and permissoes_ keeps its earlier value.
        permissoes_ = lerPermissoes(contexto_.conexao, contexto_.sessao.Login, contexto_.sessao.IdEmpresa);
        dataset_.abrir();
    });
    mostrarRegistro();
}

void T_FPaiDB::incluir()
{
    if (!acoes().incluir)
        return;
    tentar(QStringLiteral("Não foi possível incluir o registro."), [this] {
        // The transaction starts before the dataset enters insert, so that the commit in gravar or
        // the rollback in cancelar covers the whole edit.
        contexto_.dados->IniciarTransacao();
        dataset_.inserir();
    });
    mostrarRegistro();
    // Focus comes after the refresh, since focarPrimeiroCampo skips widgets that are still
    // disabled.
    focarPrimeiroCampo();
}

// Goes through the fields in the order of the vincular calls, so that order decides where typing
// starts.
void T_FPaiDB::focarPrimeiroCampo()
{
    for (const auto& [campo, nome] : vinculos_) {
        if (campo->isEnabled() && campo->focusPolicy() != Qt::NoFocus) {
            campo->setFocus(Qt::TabFocusReason);
            break;
        }
    }
}

void T_FPaiDB::alterar()
{
    if (!acoes().alterar)
        return;
    tentar(QStringLiteral("Não foi possível alterar o registro."), [this] {
        contexto_.dados->IniciarTransacao();
        dataset_.editar();
    });
    // The record on screen is still the same one, so the mapping is not rebuilt; only the buttons
    // and the fields' editability change.
    atualizarAcoes();
    focarPrimeiroCampo();
}

void T_FPaiDB::excluir()
{
    if (!acoes().excluir)
        return;
    tentar(QStringLiteral("Não foi possível excluir o registro."), [this] {
        // The transaction is already open when the question appears, so answering No has to end it
        // with a rollback.
        contexto_.dados->IniciarTransacao();
        if (confirmarExclusao()) {
            dataset_.excluir();
            contexto_.conexao.commit();
        } else {
            dataset_.cancelar();
            contexto_.conexao.rollback();
        }
    });
    mostrarRegistro();
}

bool T_FPaiDB::gravar()
{
    if (!acoes().gravar)
        return false;
    // The typed values must reach the model before verificarAntesDeGravar and the dataset's gravar
    // run. When the check returns false, the record stays in edit with its transaction open, and
    // the user can correct it.
    mapeador_->submit();
    if (!verificarAntesDeGravar())
        return false;
    const bool ok = tentar(QStringLiteral("Não foi possível gravar o registro."), [this] {
        dataset_.gravar();
        contexto_.conexao.commit();
    });
    // A failure after the row was written (a rule that follows it, the
    // commit) leaves nothing half done: the whole change is undone and the
    // record read again.
    if (!ok && !editando()) {
        // Reached when, for example, the dataset's gravar succeeded and commit() threw. If the
        // dataset is still in insert or edit, this is skipped and the user can save again or
        // cancel.
        tentar(QStringLiteral("Não foi possível desfazer a gravação."), [this] {
            contexto_.conexao.rollback();
            dataset_.reabrir();
        });
    }
    mostrarRegistro();
    return ok;
}

void T_FPaiDB::cancelar()
{
    if (!acoes().cancelar)
        return;
    tentar(QStringLiteral("Não foi possível cancelar a edição do registro."), [this] {
        dataset_.cancelar();
        contexto_.conexao.rollback();
    });
    mostrarRegistro();
}

// Every way of closing (Fechar, the title bar) ends here.
void T_FPaiDB::reject()
{
    // Pending changes are settled before the dataset closes. Answering Yes and failing to save
    // keeps the window open with nothing closed; answering No discards the edit and goes on.
    if (acoes().gravar) {
        if (perguntar(this, QStringLiteral("Salvar as alterações?"))) {
            if (!gravar())
                return;
        } else {
            cancelar();
        }
    }
    dataset_.fechar();
    QDialog::reject();
}

} // namespace quarvo
