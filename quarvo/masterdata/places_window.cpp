/*
 * Maintains countries, states and cities in one window, with a tree on one side and a group of
 * fields for each level on the other. nivel_ is the level the actions work on; pais_, estado_ and
 * cidade_ hold the selected node's row and its ancestors'; editando_ and incluindo_ tell an edit
 * from a new row. Selecting a node fills the fields, incluir and alterar open an edit, and gravar
 * writes it, reloads the tree and selects the saved row. After a change to nivel_ or editando_,
 * atualizarAcoes has to run so that the controls follow.
 */
#include "quarvo/masterdata/places_window.h"

#include "core/base/errors.h"
#include "quarvo/app/context.h"
#include "quarvo/app/record_actions_bar.h"
#include "quarvo/app/search_dialog.h"
#include "widgets/button_bar.h"
#include "widgets/enter_as_tab.h"
#include "widgets/field_filters.h"
#include "widgets/messages.h"
#include "widgets/window_frame.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quarvo {

using namespace Qt::StringLiterals;

namespace {

// What each node carries in column 0. The key is a text code for countries and states and a number
// for cities, so selecionar compares keys as text.
constexpr int PapelNivel = Qt::UserRole;
constexpr int PapelChave = Qt::UserRole + 1;
constexpr int PapelNome = Qt::UserRole + 2; // a state's name (its node shows the code)

} // namespace

TfCidade::TfCidade(Contexto& contexto, QWidget* pai) : QDialog(pai), contexto_(contexto), lugares_(contexto.conexao, contexto.sessao)
{
    setObjectName(u"TfCidade"_s);
    setWindowTitle(TituloAplicacao);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLabel* titulo = nullptr;
    QWidget* cabecalho = criarCabecalho(this, titulo);
    titulo->setText(u"Cidades"_s);
    edPesquisa = new QLineEdit(cabecalho);
    marcarComoBusca(edPesquisa);
    edPesquisa->setObjectName(u"edPesquisa"_s);
    edPesquisa->setToolTip(u"Digite aqui um texto e tecle ENTER para iniciar a pesquisa do texto digitado"_s);
    edPesquisa->setMaximumWidth(200);
    // The cast relies on criarCabecalho giving the header a horizontal layout.
    static_cast<QHBoxLayout*>(cabecalho->layout())->addWidget(edPesquisa);
    layout->addWidget(cabecalho);

    auto* centro = new QWidget(this);
    auto* lados = new QHBoxLayout(centro);
    arvore = new QTreeWidget(centro);
    arvore->setObjectName(u"arvore"_s);
    arvore->setHeaderHidden(true);
    arvore->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lados->addWidget(arvore, 1);
    auto* direita = new QVBoxLayout;
    const auto caixa = [&](int i, const QString& titulo_, QList<QPair<QString, QLineEdit*>> campos) {
        // The index must equal the numeric value of the level, because atualizarAcoes finds the
        // active level's box through int(nivel_).
        caixas_[i] = new QGroupBox(titulo_, centro);
        auto* form = new QFormLayout(caixas_[i]);
        for (const auto& [rotulo, campo] : campos) {
            emMaiusculas(campo);
            form->addRow(rotulo, campo);
        }
        direita->addWidget(caixas_[i]);
    };
    edSiglaPais = new QLineEdit(centro);
    edSiglaPais->setMaxLength(3);
    edNomePais = new QLineEdit(centro);
    edNomePais->setMaxLength(35);
    edSiglaEstado = new QLineEdit(centro);
    edSiglaEstado->setMaxLength(2);
    edNomeEstado = new QLineEdit(centro);
    edNomeEstado->setMaxLength(40);
    edNomeCidade = new QLineEdit(centro);
    edNomeCidade->setMaxLength(50);
    caixa(0, u"Países"_s, {{u"&Sigla"_s, edSiglaPais}, {u"&Nome"_s, edNomePais}});
    caixa(1, u"Estados"_s, {{u"Sigla"_s, edSiglaEstado}, {u"N&ome"_s, edNomeEstado}});
    caixa(2, u"Cidades"_s, {{u"No&me"_s, edNomeCidade}});
    direita->addStretch();
    lados->addLayout(direita, 1);
    layout->addWidget(centro, 1);

    auto* barra = new BarraDeBotoes(this);
    const AcoesDeRegistro a = criarAcoesDeRegistro(this, barra);
    ActIncluir = a.incluir;
    ActAlterar = a.alterar;
    ActExcluir = a.excluir;
    ActGravar = a.gravar;
    ActCancelar = a.cancelar;
    ActLocalizar = a.localizar;
    ActSair = a.sair;
    layout->addWidget(barra);
    layout->addWidget(criarBarraDeStatus(this, contexto.sessao));

    connect(ActIncluir, &QAction::triggered, this, &TfCidade::incluir);
    connect(ActAlterar, &QAction::triggered, this, &TfCidade::alterar);
    connect(ActExcluir, &QAction::triggered, this, &TfCidade::excluir);
    connect(ActGravar, &QAction::triggered, this, [this] { gravar(); });
    connect(ActCancelar, &QAction::triggered, this, &TfCidade::cancelar);
    connect(ActLocalizar, &QAction::triggered, this, [this] { localizar(false); });
    connect(ActSair, &QAction::triggered, this, &QDialog::reject);
    connect(edPesquisa, &QLineEdit::returnPressed, this, [this] {
        // Enter in the search box does nothing while a row is being edited or when the box is
        // empty.
        if (!edPesquisa->text().isEmpty() && !editando_)
            localizar(true);
    });
    connect(arvore, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* no) { mostrarNo(no); });
    resize(760, 520);
    // Loading blocks the tree's signals, so the fields stay empty until a node is selected.
    carregarArvore();
    // The window sees the keys and the boxes' focus before its controls.
    qApp->installEventFilter(this);
}

TfCidade::~TfCidade()
{
    // Ends the application-wide filter while the window is still whole; its fields are destroyed
    // later, by the base class.
    qApp->removeEventFilter(this);
}

// The order matters to the callers: the first field receives the cursor when an edit starts, and
// gravar takes the first as the code and the last as the name. A city has a single field, which is
// both.
QList<QLineEdit*> TfCidade::camposDoNivel(Nivel nivel) const
{
    switch (nivel) {
    case Nivel::Pais:
        return {edSiglaPais, edNomePais};
    case Nivel::Estado:
        return {edSiglaEstado, edNomeEstado};
    case Nivel::Cidade:
        break;
    }
    return {edNomeCidade};
}

// Reads the three tables before touching the tree, so a failed query leaves the old tree on
// screen. It does not restore the selection; the caller does that.
void TfCidade::carregarArvore()
{
    QList<Pais> paises;
    QList<Estado> estados;
    QList<Cidade> cidades;
    try {
        // Read again at each load, so changed permissions take effect after the next save or
        // deletion.
        permissoes_ = lerPermissoes(contexto_.conexao, contexto_.sessao.Login, contexto_.sessao.IdEmpresa);
        paises = lugares_.paises();
        estados = lugares_.estados();
        cidades = lugares_.cidades();
    } catch (const Erro& erro) {
        quarvo::mostrarErro(this, u"Falha ao abrir as Tabelas e Carregar a árvore"_s, erro);
        return;
    }
    // Clearing the tree would otherwise report a change of current node and run mostrarNo in the
    // middle of the reload.
    const QSignalBlocker bloqueio(arvore);
    arvore->clear();
    // Finds the parent of each city by state code. A state whose country is not in the list gets
    // no node, and its cities are then skipped too.
    QHash<QString, QTreeWidgetItem*> nosDosEstados;
    for (const Pais& p : paises) {
        auto* noPais = new QTreeWidgetItem(arvore, {p.nome});
        noPais->setData(0, PapelNivel, int(Nivel::Pais));
        noPais->setData(0, PapelChave, p.idpais);
        for (const Estado& e : estados) {
            if (e.idpais != p.idpais)
                continue;
            auto* noEstado = new QTreeWidgetItem(noPais, {e.idestado});
            noEstado->setData(0, PapelNivel, int(Nivel::Estado));
            noEstado->setData(0, PapelChave, e.idestado);
            noEstado->setData(0, PapelNome, e.nome);
            nosDosEstados.insert(e.idestado, noEstado);
        }
    }
    for (const Cidade& c : cidades) {
        QTreeWidgetItem* noEstado = nosDosEstados.value(c.idestado);
        if (!noEstado)
            continue;
        auto* noCidade = new QTreeWidgetItem(noEstado, {c.nomecidade});
        noCidade->setData(0, PapelNivel, int(Nivel::Cidade));
        noCidade->setData(0, PapelChave, c.idcidade);
    }
    atualizarAcoes();
}

void TfCidade::selecionar(Nivel nivel, const QString& chave)
{
    for (QTreeWidgetItemIterator it(arvore); *it; ++it)
        if ((*it)->data(0, PapelNivel).toInt() == int(nivel) && (*it)->data(0, PapelChave).toString() == chave) {
            arvore->setCurrentItem(*it);
            arvore->scrollToItem(*it);
            return;
        }
}

// The boxes show the node's row and its ancestors'; the node's level becomes the active one.
void TfCidade::mostrarNo(QTreeWidgetItem* no)
{
    // Emptied first, so the levels below the node end up blank: a country node leaves the state
    // and city fields empty. A null node empties all three and keeps the active level.
    pais_ = {};
    estado_ = {};
    cidade_ = {};
    if (no) {
        const auto nivel = Nivel(no->data(0, PapelNivel).toInt());
        QTreeWidgetItem* noPais = no;
        while (noPais->parent())
            noPais = noPais->parent();
        pais_ = {noPais->data(0, PapelChave).toString(), noPais->text(0)};
        if (nivel != Nivel::Pais) {
            // For a city the state is the node's parent; the country was already found by climbing
            // to the root.
            const QTreeWidgetItem* noEstado = nivel == Nivel::Estado ? no : no->parent();
            estado_ = {noEstado->data(0, PapelChave).toString(), pais_.idpais, noEstado->data(0, PapelNome).toString()};
        }
        if (nivel == Nivel::Cidade)
            cidade_ = {no->data(0, PapelChave).toInt(), estado_.idestado, pais_.idpais, no->text(0)};
        nivel_ = nivel;
    }
    edSiglaPais->setText(pais_.idpais);
    edNomePais->setText(pais_.nome);
    edSiglaEstado->setText(estado_.idestado);
    edNomeEstado->setText(estado_.nome);
    edNomeCidade->setText(cidade_.nomecidade);
    atualizarAcoes();
}

// Derives the state of the actions, the tree and the fields from nivel_, editando_, the
// permissions and the loaded rows. It changes none of these, so it can be called again at any
// time.
void TfCidade::atualizarAcoes()
{
    // Whether the active level has a row to change or delete. A city id of 0 means none is loaded.
    const bool temRegistro = nivel_ == Nivel::Pais ? !pais_.idpais.isEmpty()
        : nivel_ == Nivel::Estado                  ? !estado_.idestado.isEmpty()
                                                   : cidade_.idcidade > 0;
    ActIncluir->setEnabled(!editando_ && permissoes_.incluir);
    ActAlterar->setEnabled(!editando_ && temRegistro && permissoes_.alterar);
    ActExcluir->setEnabled(!editando_ && temRegistro && permissoes_.excluir);
    ActGravar->setEnabled(editando_);
    ActCancelar->setEnabled(editando_);
    ActLocalizar->setEnabled(!editando_);
    // The tree is locked during an edit, because selecting another node would overwrite the fields
    // and the rows that gravar depends on.
    arvore->setEnabled(!editando_);
    // A field can be typed in only during an edit and only at the active level.
    for (Nivel n : {Nivel::Pais, Nivel::Estado, Nivel::Cidade})
        for (QLineEdit* campo : camposDoNivel(n))
            campo->setReadOnly(!(editando_ && n == nivel_));
    for (int i = 0; i < 3; ++i)
        caixas_[i]->setStyleSheet(i == int(nivel_) ? u"QGroupBox { font-weight: bold; }"_s : QString());
}

// Entering another level's box saves the level being edited first.
void TfCidade::entrarNoNivel(Nivel nivel)
{
    if (nivel == nivel_)
        return;
    // A save that fails leaves the level as it was and the edit open.
    if (editando_ && !gravar())
        return;
    // The rows loaded by the save stay in place: after saving a country and entering the state
    // box, incluir can add a state to that country.
    nivel_ = nivel;
    atualizarAcoes();
}

// Installed on the application, so it sees events of other windows too; the first test lets
// through whatever is not a widget of this window. Here the record keys are handled, fields being
// left are checked, and entering a field switches the level.
bool TfCidade::eventFilter(QObject* alvo, QEvent* evento)
{
    auto* widget = qobject_cast<QWidget*>(alvo);
    if (!widget || widget->window() != this)
        return QDialog::eventFilter(alvo, evento);
    if (evento->type() == QEvent::KeyPress && isVisible()
        && atenderTeclaDeRegistro(static_cast<QKeyEvent*>(evento)->key(),
                                  {ActIncluir, ActAlterar, ActExcluir, ActGravar, ActCancelar, ActLocalizar, ActSair}, edPesquisa))
        return true;
    if (evento->type() == QEvent::FocusOut) {
        const auto razao = static_cast<QFocusEvent*>(evento)->reason();
        // Only when the user leaves: not for a box that takes the focus for a
        // moment, nor for the cursor the check itself puts back.
        const bool peloUsuario =
            razao == Qt::TabFocusReason || razao == Qt::BacktabFocusReason || razao == Qt::MouseFocusReason || razao == Qt::ShortcutFocusReason;
        if (auto* campo = qobject_cast<QLineEdit*>(alvo); campo && peloUsuario)
            QTimer::singleShot(0, this, [this, campo = QPointer<QLineEdit>(campo)] {
                if (campo)
                    conferirAoSair(campo);
            });
    }
    if (evento->type() == QEvent::FocusIn)
        for (Nivel n : {Nivel::Pais, Nivel::Estado, Nivel::Cidade})
            if (camposDoNivel(n).contains(qobject_cast<QLineEdit*>(alvo))) {
                // The save happens here so that a failure can send the cursor back to the level in
                // edit. Once it succeeds editando_ is false, and entrarNoNivel only has to switch
                // the level.
                if (editando_ && n != nivel_ && !gravar()) {
                    camposDoNivel(nivel_).first()->setFocus();
                    return false;
                }
                entrarNoNivel(n);
            }
    return QDialog::eventFilter(alvo, evento);
}

// A box of the level in edit left empty: its message, and the cursor back
// (to the code when a name is left with the code empty). Entering another
// level's box saves this one, and that save says what is missing.
void TfCidade::conferirAoSair(QLineEdit* campo)
{
    if (!editando_ || !camposDoNivel(nivel_).contains(campo))
        return;
    // Runs after the focus has moved, so this is where the user went. With the focus in another
    // window or nowhere, as when a box is open, nothing is said.
    QWidget* foco = QApplication::focusWidget();
    if (foco == campo || !foco || foco->window() != this)
        return;
    for (Nivel n : {Nivel::Pais, Nivel::Estado, Nivel::Cidade})
        if (n != nivel_ && camposDoNivel(n).contains(foco))
            return;
    const auto vazio = [](const QLineEdit* e) { return e->text().trimmed().isEmpty(); };
    QLineEdit* volta = nullptr;
    QString mensagem;
    // A code and name pair: the code first, the name when the code is there.
    const auto conferirPar = [&](QLineEdit* sigla, QLineEdit* nome, const QString& semSigla, const QString& semNome) {
        if (vazio(sigla)) {
            volta = sigla;
            mensagem = semSigla;
        } else if (campo == nome && vazio(nome)) {
            // An empty name is reported only when the name field is the one left: moving from a
            // filled code to a name not yet typed must stay quiet.
            volta = nome;
            mensagem = semNome;
        }
    };
    if (campo == edSiglaPais || campo == edNomePais)
        conferirPar(edSiglaPais, edNomePais, CadastroDeLugares::SiglaDoPais, CadastroDeLugares::NomeDoPais);
    else if (campo == edSiglaEstado || campo == edNomeEstado)
        conferirPar(edSiglaEstado, edNomeEstado, CadastroDeLugares::SiglaDoEstado, CadastroDeLugares::NomeDoEstado);
    else if (vazio(edNomeCidade)) {
        volta = edNomeCidade;
        mensagem = CadastroDeLugares::NomeDaCidade;
    }
    if (!volta)
        return;
    alertar(this, mensagem);
    volta->setFocus(Qt::OtherFocusReason);
}

void TfCidade::incluir()
{
    if (editando_ || !ActIncluir->isEnabled())
        return;
    // A new state is stored under the loaded country and a new city under the loaded state, so the
    // parent row must be there before the edit opens.
    if (nivel_ == Nivel::Estado && pais_.idpais.isEmpty()) {
        informar(this, u"Selecione um país para cadastrar um estado."_s);
        return;
    }
    if (nivel_ == Nivel::Cidade && estado_.idestado.isEmpty()) {
        informar(this, u"Selecione um estado para cadastrar uma cidade."_s);
        return;
    }
    editando_ = true;
    incluindo_ = true;
    // Only this level's fields are cleared; the parent's stay visible, and gravar takes the parent
    // codes from the loaded rows.
    for (QLineEdit* campo : camposDoNivel(nivel_))
        campo->clear();
    // The cursor moves first: the tree it may leave is disabled next, and
    // the focus would fall on another level's box.
    camposDoNivel(nivel_).first()->setFocus();
    atualizarAcoes();
}

void TfCidade::alterar()
{
    if (editando_ || !ActAlterar->isEnabled())
        return;
    editando_ = true;
    // The loaded row is kept along with the fields, since gravar needs its old key.
    incluindo_ = false;
    camposDoNivel(nivel_).first()->setFocus();
    atualizarAcoes();
}

bool TfCidade::gravar()
{
    // With nothing being edited the answer is true, so callers can read the result as leave to go
    // on.
    if (!editando_)
        return true;
    QString chave;
    try {
        switch (nivel_) {
        case Nivel::Pais:
            // The first argument is the stored code, empty for a new row, and the second is what
            // the fields hold. Changing BR to BRA therefore passes BR together with the row for
            // BRA.
            lugares_.gravarPais(incluindo_ ? QString() : pais_.idpais, {edSiglaPais->text(), edNomePais->text()});
            chave = edSiglaPais->text().trimmed();
            break;
        case Nivel::Estado:
            lugares_.gravarEstado(incluindo_ ? QString() : estado_.idestado, {edSiglaEstado->text(), pais_.idpais, edNomeEstado->text()});
            chave = edSiglaEstado->text().trimmed();
            break;
        case Nivel::Cidade:
            // The id comes from the call, as a new city, passed with id 0, has none before it is
            // written.
            chave = QString::number(lugares_.gravarCidade({incluindo_ ? 0 : cidade_.idcidade, estado_.idestado, pais_.idpais, edNomeCidade->text()}));
            break;
        }
    } catch (const Recusa& recusa) {
        alertar(this, recusa.mensagem());
        const QList<QLineEdit*> campos = camposDoNivel(nivel_);
        // After a refusal the cursor goes to the code if it is empty, otherwise to the name; a
        // city has only its name.
        const bool falta1 = campos.size() > 1 && campos.first()->text().trimmed().isEmpty();
        (falta1 || campos.size() == 1 ? campos.first() : campos.last())->setFocus();
        return false;
    } catch (const Erro& erro) {
        quarvo::mostrarErro(this, u"Não foi possível gravar o registro."_s, erro);
        return false;
    }
    // The edit must be closed before the reload, since carregarArvore and mostrarNo both call
    // atualizarAcoes, which would otherwise leave the tree locked.
    editando_ = false;
    incluindo_ = false;
    const Nivel nivel = nivel_;
    carregarArvore();
    selecionar(nivel, chave);
    return true;
}

void TfCidade::cancelar()
{
    if (!editando_)
        return;
    editando_ = false;
    incluindo_ = false;
    const Nivel nivel = nivel_;
    // Fills the fields again from the current node, dropping what was typed. It also sets the
    // level to that node's, so the level is put back afterwards: cancelling a new city while its
    // state is selected must stay at the city level.
    mostrarNo(arvore->currentItem());
    nivel_ = nivel;
    atualizarAcoes();
}

void TfCidade::excluir()
{
    // The question stands last in the condition, so it is asked only when the deletion is allowed.
    if (editando_ || !ActExcluir->isEnabled() || !perguntar(this, u"Confirma a exclusão do registro?"_s, true))
        return;
    try {
        switch (nivel_) {
        case Nivel::Pais:
            lugares_.excluirPais(pais_.idpais);
            break;
        case Nivel::Estado:
            lugares_.excluirEstado(estado_.idestado);
            break;
        case Nivel::Cidade:
            lugares_.excluirCidade(cidade_.idcidade);
            break;
        }
    } catch (const Recusa& recusa) {
        informar(this, recusa.mensagem());
        return;
    } catch (const Erro& erro) {
        quarvo::mostrarErro(this, u"Não foi possível excluir o registro."_s, erro);
        return;
    }
    carregarArvore();
    // The reload emptied the tree with its signals blocked, so mostrarNo is called by hand to
    // clear the deleted row from the fields.
    mostrarNo(arvore->currentItem());
}

void TfCidade::localizar(bool pelaCaixa)
{
    PedidoPesquisa pedido;
    // The position in the search result of the value that is the node's key: 0 for the codes of
    // countries and states, 2 for a city, whose idcidade is the third field requested.
    int chave = 0;
    switch (nivel_) {
    case Nivel::Pais:
        pedido.cabecalho = u"Pesquisa de Países"_s;
        pedido.titulos = {u"Código"_s, u"País"_s};
        pedido.campos = {u"idpais"_s, u"nome"_s};
        pedido.tabela = u"tbpais"_s;
        break;
    case Nivel::Estado:
        pedido.cabecalho = u"Pesquisa de Estados"_s;
        pedido.titulos = {u"Estado"_s, u"País"_s};
        pedido.campos = {u"idestado"_s, u"idpais"_s};
        pedido.tabela = u"tbestado"_s;
        break;
    case Nivel::Cidade:
        pedido.cabecalho = u"Pesquisa de Cidades"_s;
        pedido.titulos = {u"Cidade"_s, u"Estado"_s};
        pedido.campos = {u"nomecidade"_s, u"idestado"_s, u"idcidade"_s, u"idpais"_s};
        pedido.tabela = u"tbcidade"_s;
        pedido.limitePadrao = u"30"_s;
        chave = 2;
        break;
    }
    if (pelaCaixa)
        pedido.textoInicial = edPesquisa->text();
    // Copied because the search window moves the focus, and a field receiving it can change
    // nivel_.
    const Nivel nivel = nivel_;
    const auto v = Pesquisar(contexto_, pedido, this);
    // An empty first value means nothing was chosen, and the selection stays.
    if (v[0].isNull() || v[0].toString().isEmpty())
        return;
    selecionar(nivel, v[chave].toString());
}

void TfCidade::reject()
{
    if (editando_) {
        // Yes saves and closes, but a failed save keeps the window open; no discards the edit and
        // closes. Escape and the close button pass through here as well.
        if (perguntar(this, u"Salvar as alterações ?"_s)) {
            if (!gravar())
                return;
        } else {
            cancelar();
        }
    }
    QDialog::reject();
}

} // namespace quarvo
