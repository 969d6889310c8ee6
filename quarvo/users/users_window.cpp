/*
 * Maintains users, their rights, the menus they may open and the units they may enter. atual_ is
 * the user on display and estado_ tells whether the form is being browsed, changed or filled for a
 * new user; nearly everything here depends on those two. mostrarUsuario reads a row, fills the
 * form and returns to browsing, and definirEstado then decides which controls work. Form fields
 * wait for Gravar, whereas menu permissions, unit links and the password are sent as soon as the
 * user acts. Leaving the page or the window during an edit first settles whether to save.
 */
#include "quarvo/users/users_window.h"

#include "core/base/errors.h"
#include "core/db/connection.h"
#include "core/startup/unit_selection.h"
#include "core/users/rights.h"
#include "quarvo/app/context.h"
#include "quarvo/app/record_actions_bar.h"
#include "quarvo/app/search_dialog.h"
#include "quarvo/users/password_dialog.h"
#include "quarvo/users/server_account_dialog.h"
#include "widgets/button_bar.h"
#include "widgets/messages.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quarvo {

namespace {

// The pictures of the replica menu: allowed and not allowed.
QIcon marca(bool permitido)
{
    QPixmap imagem(12, 12);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(permitido ? QColor(0, 150, 0) : QColor(200, 0, 0));
    // A circle of 10 pixels inside the 12 by 12 picture leaves a margin of one pixel, so its
    // smoothed edge is not cut off.
    p.drawEllipse(1, 1, 10, 10);
    return QIcon(imagem);
}

// Gives the three tables of this window the same behaviour: cells cannot be edited and one whole
// row is selected at a time, so currentRow is enough to know which record an action refers to.
QTableWidget* grade(QWidget* pai, const QStringList& titulos)
{
    auto* g = new QTableWidget(0, int(titulos.size()), pai);
    g->setHorizontalHeaderLabels(titulos);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// The record's key travels hidden in the first cell under Qt::UserRole, where the menu and unit
// actions look for it. textos must hold at least one entry, because that first cell is used
// without a test.
void adicionarLinha(QTableWidget* g, const QStringList& textos, const QVariant& chave = {})
{
    const int linha = g->rowCount();
    g->insertRow(linha);
    for (int i = 0; i < textos.size(); ++i)
        g->setItem(linha, i, new QTableWidgetItem(textos[i]));
    g->item(linha, 0)->setData(Qt::UserRole, chave);
}

// Strips every "&", so "E&xcluir" becomes "Excluir".
QString semAtalho(QString texto)
{
    return texto.remove(QLatin1Char('&'));
}

} // namespace

// The order matters: copiarMenus adds to ConfiguraMenus, which montarPaginaUsuarios creates, and
// definirEstado uses the actions taken from the bar below. No user is read here; that waits for
// showEvent, when the rights are read too.
TfUsuario::TfUsuario(Contexto& contexto, QMenuBar* menuPrincipal, QWidget* pai) : T_FPai(contexto.sessao, pai), contexto_(contexto)
{
    definirTitulo(QStringLiteral("Usuários"));
    paginas = new QTabWidget(this);
    conteudo()->addWidget(paginas);
    montarPaginaUsuarios();
    montarPaginaUnidades();
    copiarMenus(menuPrincipal);

    const AcoesDeRegistro acoesDaBarra = criarAcoesDeRegistro(this, barraDeFerramentas());
    ActIncluir = acoesDaBarra.incluir;
    ActAlterar = acoesDaBarra.alterar;
    ActExcluir = acoesDaBarra.excluir;
    ActGravar = acoesDaBarra.gravar;
    ActCancelar = acoesDaBarra.cancelar;
    ActLocalizar = acoesDaBarra.localizar;
    ActLocalizar->setShortcut(Qt::Key_F3);
    ActSair = acoesDaBarra.sair;
    connect(ActIncluir, &QAction::triggered, this, &TfUsuario::Incluir);
    connect(ActAlterar, &QAction::triggered, this, &TfUsuario::Alterar);
    connect(ActExcluir, &QAction::triggered, this, &TfUsuario::Excluir);
    connect(ActGravar, &QAction::triggered, this, &TfUsuario::Gravar);
    connect(ActCancelar, &QAction::triggered, this, &TfUsuario::Cancelar);
    connect(ActLocalizar, &QAction::triggered, this, &TfUsuario::Localizar);
    connect(ActSair, &QAction::triggered, this, &QDialog::close);
    connect(paginas, &QTabWidget::currentChanged, this, [this](int pagina) {
        if (estado_ != Estado::Navegando) {
            // The signal arrives after the tab has already changed. The old page is put back, with
            // signals blocked so this does not run again, and the user sees the form in question
            // while answering.
            const QSignalBlocker quieto(paginas);
            paginas->setCurrentIndex(paginaAtual_);
            // Yes continues if Gravar succeeds. No runs Cancelar, and the comma makes the result
            // false, so the switch continues as well. A failed or abandoned save leaves the old
            // page in front.
            if (perguntar(this, QStringLiteral("Salvar as alterações?")) ? !Gravar() : (Cancelar(), false))
                return;
            // Signals are still blocked here, so the lines after the block do the bookkeeping for
            // the new page themselves.
            paginas->setCurrentIndex(pagina);
        }
        paginaAtual_ = pagina;
        if (pagina == 1)
            carregarUnidades();
    });
    resize(980, 660);
}

void TfUsuario::montarPaginaUsuarios()
{
    auto* pagina = new QWidget(paginas);
    auto* layout = new QVBoxLayout(pagina);
    auto* topo = new QFormLayout;
    edNome = new QLineEdit(pagina);
    edNome->setMaxLength(45);
    edLogin = new QLineEdit(pagina);
    edLogin->setMaxLength(20);
    ckAtivo = new QCheckBox(QStringLiteral("Ativo"), pagina);
    topo->addRow(QStringLiteral("&Nome"), edNome);
    auto* linhaLogin = new QHBoxLayout;
    linhaLogin->addWidget(edLogin);
    linhaLogin->addWidget(ckAtivo);
    auto* rotuloLogin = new QLabel(QStringLiteral("L&ogin"), pagina);
    rotuloLogin->setBuddy(edLogin);
    topo->addRow(rotuloLogin, linhaLogin);
    layout->addLayout(topo);

    auto* usuario = new QGroupBox(QStringLiteral("Usuário"), pagina);
    auto* contatos = new QFormLayout(usuario);
    edEmail = new QLineEdit(usuario);
    edEmail->setMaxLength(100);
    // textEdited reports typing but not setText, so the correction inside does not call this
    // handler again, and addresses loaded by preencher are shown as stored.
    connect(edEmail, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toLower())
            edEmail->setText(t.toLower());
    });
    edTelefone = new QLineEdit(usuario);
    edTelefone->setMaxLength(10);
    edRamal = new QLineEdit(usuario);
    edRamal->setMaxLength(7);
    edCelular = new QLineEdit(usuario);
    edCelular->setMaxLength(10);
    contatos->addRow(QStringLiteral("E-&mail"), edEmail);
    contatos->addRow(QStringLiteral("&Telefone"), edTelefone);
    contatos->addRow(QStringLiteral("&Ramal"), edRamal);
    contatos->addRow(QStringLiteral("Celular"), edCelular);

    auto* acessos = new QGroupBox(QStringLiteral("Acessos"), pagina);
    auto* gradeAcessos = new QHBoxLayout(acessos);
    auto* privilegios = new QGroupBox(QStringLiteral("Privilégios"), acessos);
    auto* lp = new QVBoxLayout(privilegios);
    ckAcessoIntegral = new QCheckBox(QStringLiteral("Ace&sso Integral"), privilegios);
    ckTodasOperacoes = new QCheckBox(QStringLiteral("Todas O&perações"), privilegios);
    ckTodosMenus = new QCheckBox(QStringLiteral("To&dos os Menus"), privilegios);
    ckCriarUsuario = new QCheckBox(QStringLiteral("Criar &Usuários"), privilegios);
    for (QCheckBox* c : {ckAcessoIntegral, ckTodasOperacoes, ckTodosMenus, ckCriarUsuario})
        lp->addWidget(c);
    grupoOperacoes_ = new QGroupBox(QStringLiteral("Operações"), acessos);
    auto* lo = new QVBoxLayout(grupoOperacoes_);
    ckIncluir = new QCheckBox(QStringLiteral("Incluir"), grupoOperacoes_);
    ckAlterar = new QCheckBox(QStringLiteral("Alterar"), grupoOperacoes_);
    ckExcluir = new QCheckBox(QStringLiteral("E&xcluir"), grupoOperacoes_);
    ckImprimir = new QCheckBox(QStringLiteral("Imprimir"), grupoOperacoes_);
    for (QCheckBox* c : {ckIncluir, ckAlterar, ckExcluir, ckImprimir})
        lo->addWidget(c);
    auto* exportacao = new QGroupBox(QStringLiteral("Mapeamentos permitidos para exportação"), acessos);
    auto* le = new QVBoxLayout(exportacao);
    ckAbastecimento = new QCheckBox(QStringLiteral("Abastecimento"), exportacao);
    ckProducao = new QCheckBox(QStringLiteral("Produção"), exportacao);
    ckHoraMecanica = new QCheckBox(QStringLiteral("Hora mecânica"), exportacao);
    // Unset (partly checked) until the user chooses: a new user cannot be
    // saved before each is set or cleared.
    for (QCheckBox* c : {ckAbastecimento, ckProducao, ckHoraMecanica}) {
        c->setTristate(true);
        // From partly checked, the first click gives checked; turning the third state off then
        // makes later clicks alternate between checked and clear. The undecided state cannot come
        // back until preencher sets it.
        connect(c, &QCheckBox::clicked, c, [c] { c->setTristate(false); });
        le->addWidget(c);
    }
    gradeAcessos->addWidget(privilegios);
    gradeAcessos->addWidget(grupoOperacoes_);
    gradeAcessos->addWidget(exportacao);
    // These are the boxes definirEstado enables together for someone who may create users. A new
    // right must be added here, and also in preencher and doFormulario, to follow the same rules.
    // ckAtivo is left out because any permitted edit may change it.
    direitos_ = {ckAcessoIntegral, ckTodasOperacoes, ckTodosMenus,    ckCriarUsuario, ckIncluir,     ckAlterar,
                 ckExcluir,        ckImprimir,       ckAbastecimento, ckProducao,     ckHoraMecanica};
    // clicked is used because it answers the user alone. With toggled, the setChecked calls in
    // preencher would reach marcarAcessoIntegral and overwrite the separate rights just loaded.
    connect(ckAcessoIntegral, &QCheckBox::clicked, this, &TfUsuario::marcarAcessoIntegral);
    connect(ckTodosMenus, &QCheckBox::clicked, this, &TfUsuario::MarcarMenusUsuario);

    auto* meio = new QHBoxLayout;
    meio->addWidget(usuario, 1);
    meio->addWidget(acessos, 2);
    layout->addLayout(meio);

    btAlteraSenha = new QPushButton(QStringLiteral("Altera Sen&ha"), pagina);
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter in a field could
    // then open the password dialog.
    btAlteraSenha->setAutoDefault(false);
    btAlteraSenha->hide();
    connect(btAlteraSenha, &QPushButton::clicked, this, &TfUsuario::AlteraSenha);
    layout->addWidget(btAlteraSenha, 0, Qt::AlignLeft);

    auto* menus = new QGroupBox(QStringLiteral("Menus"), pagina);
    auto* lm = new QVBoxLayout(menus);
    ConfiguraMenus = new QMenuBar(menus);
    ConfiguraMenus->setObjectName(QStringLiteral("ConfiguraMenus"));
    // Keeps the replica inside this group box on platforms that would otherwise move a menu bar to
    // the top of the screen.
    ConfiguraMenus->setNativeMenuBar(false);
    lm->addWidget(ConfiguraMenus);
    gradeMenus = grade(menus, {QStringLiteral("Menu"), QStringLiteral("Incluir"), QStringLiteral("Alterar"), QStringLiteral("Excluir")});
    gradeMenus->setColumnWidth(0, 300);
    connect(gradeMenus, &QTableWidget::cellDoubleClicked, this, &TfUsuario::desabilitarMenuDaGrade);
    lm->addWidget(gradeMenus);
    layout->addWidget(menus, 1);
    paginas->addTab(pagina, QStringLiteral("Usuários"));
}

void TfUsuario::montarPaginaUnidades()
{
    auto* pagina = new QWidget(paginas);
    auto* layout = new QVBoxLayout(pagina);
    auto* todas = new QGroupBox(QStringLiteral("Unidade/Empresa"), pagina);
    auto* lt = new QVBoxLayout(todas);
    gradeUnidades =
        grade(todas, {QStringLiteral("Nº Empresa"), QStringLiteral("Nome Empresa"), QStringLiteral("Nº Unidade"), QStringLiteral("Nome Unidade")});
    lt->addWidget(gradeUnidades);
    auto* botoes = new QHBoxLayout;
    btAdiciona = new QPushButton(QStringLiteral("A&diciona"), pagina);
    btRemove = new QPushButton(QStringLiteral("&Remove"), pagina);
    // The double clicks connected below run the same methods as these two buttons. Those methods
    // take no row argument: they read currentRow, which the click has just set.
    for (QPushButton* b : {btAdiciona, btRemove}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    auto* liberados = new QGroupBox(QStringLiteral("ACESSOS LIBERADOS POR UNIDADE"), pagina);
    auto* ll = new QVBoxLayout(liberados);
    gradePares = grade(liberados,
                       {QStringLiteral("Nº Empresa"), QStringLiteral("Nome Empresa"), QStringLiteral("Nº Unidade"), QStringLiteral("Nome Unidade")});
    ll->addWidget(gradePares);
    layout->addWidget(todas, 1);
    layout->addLayout(botoes);
    layout->addWidget(liberados, 1);
    connect(btAdiciona, &QPushButton::clicked, this, &TfUsuario::adicionarUnidade);
    connect(gradeUnidades, &QTableWidget::cellDoubleClicked, this, &TfUsuario::adicionarUnidade);
    connect(btRemove, &QPushButton::clicked, this, &TfUsuario::removerUnidade);
    connect(gradePares, &QTableWidget::cellDoubleClicked, this, &TfUsuario::removerUnidade);
    paginas->addTab(pagina, QStringLiteral("Unidades liberadas"));
}

// The replica has actions of its own, named as the main window's (the rows
// of tbmenu store those names): clicking one toggles the permission, and the
// main window's actions are never touched.
void TfUsuario::copiarMenus(QMenuBar* origem)
{
    // Without a main menu the replica stays empty and the rest of the window works as usual.
    if (!origem)
        return;
    // The copy's titles carry no Alt letters: they would take the window's.
    for (QAction* topo : origem->actions())
        if (topo->menu())
            copiarMenu(topo->menu(), ConfiguraMenus->addMenu(semAtalho(topo->text())));
}

// Walks the source depth first, keeping separators and nesting. Menus become new menus, and only
// final entries go into entradas_ with a toggle attached, since permissions are given to entries
// and not to the menus holding them.
void TfUsuario::copiarMenu(QMenu* origem, QMenu* destino)
{
    for (QAction* a : origem->actions()) {
        if (a->isSeparator()) {
            destino->addSeparator();
        } else if (a->menu()) {
            copiarMenu(a->menu(), destino->addMenu(a->text()));
        } else {
            QAction* entrada = destino->addAction(a->text());
            entrada->setObjectName(a->objectName());
            // Both texts are captured by value, so a later click does not depend on the main
            // window's action still existing.
            const QString nome = a->objectName(), descricao = semAtalho(a->text());
            connect(entrada, &QAction::triggered, this, [this, nome, descricao] { alternarMenu(nome, descricao); });
            entradas_.append(entrada);
        }
    }
}

// Finds the replica's entry by the name it shares with the main window's action, or returns null
// when no copied entry has it. If a name occurs twice, the first one copied is returned.
QAction* TfUsuario::entradaDaReplica(const QString& nomeAcao) const
{
    for (QAction* e : entradas_)
        if (e->objectName() == nomeAcao)
            return e;
    return nullptr;
}

void TfUsuario::showEvent(QShowEvent* evento)
{
    T_FPai::showEvent(evento);
    // Unit 0 is replaced by 1 in the session itself, before the rights are read with that session.
    if (contexto_.sessao.IdUnidade == 0)
        contexto_.sessao.IdUnidade = 1;
    // The rights are read again at every show. If that fails, podeCriar_ and operacoes_ keep the
    // values they had.
    try {
        const Direitos direitos = Direitos::ler(contexto_.conexao, contexto_.sessao);
        podeCriar_ = direitos.gereUsuarios();
        operacoes_ = direitos.operacoes();
    } catch (const Erro& erro) {
        mostrarErro(this, QStringLiteral("Não foi possível ler as permissões do usuário."), erro);
    }
    // The session's own user is loaded when nothing is on display; a user already shown stays when
    // the window is shown again.
    if (atual_.login.isEmpty())
        mostrarUsuario(contexto_.sessao.Login, contexto_.sessao.IdEmpresa);
}

void TfUsuario::mostrarUsuario(const QString& login, int idempresa)
{
    try {
        std::optional<Usuario> u = LerUsuario(contexto_.conexao, login, idempresa);
        // The login may belong to another company, so the whole list is searched when the given
        // one has no such row. The loop does not stop at a match: with the login in companies 2
        // and 3, listed in that order, the row of 3 is used.
        if (!u) {
            const QList<Usuario> todos = ListarUsuarios(contexto_.conexao);
            for (const Usuario& outro : todos)
                if (outro.login == login)
                    u = outro;
        }
        // A login found nowhere gives a blank Usuario, whose empty login is how the other methods
        // recognise that no user is shown.
        atual_ = u.value_or(Usuario{});
    } catch (const Erro& erro) {
        mostrarErro(this, QStringLiteral("Não foi possível ler o usuário."), erro);
        return;
    }
    // The form is filled first because definirEstado looks at ckAcessoIntegral. The state must be
    // back to browsing before the menus are marked, as MarcarMenusUsuario then reads atual_ rather
    // than the form.
    preencher(atual_);
    definirEstado(Estado::Navegando);
    carregarMenus();
    MarcarMenusUsuario();
    if (paginas->currentIndex() == 1)
        carregarUnidades();
}

void TfUsuario::preencher(const Usuario& u)
{
    edNome->setText(u.nome);
    edLogin->setText(u.login);
    ckAtivo->setChecked(u.ativo);
    edEmail->setText(u.email);
    edTelefone->setText(u.telefone);
    edRamal->setText(u.ramal);
    edCelular->setText(u.celular);
    const std::pair<QCheckBox*, bool> marcas[] = {{ckAcessoIntegral, u.acessoIntegral},
                                                  {ckTodasOperacoes, u.todasOperacoes},
                                                  {ckTodosMenus, u.todosMenus},
                                                  {ckCriarUsuario, u.criarUsuario},
                                                  {ckIncluir, u.incluir},
                                                  {ckAlterar, u.alterar},
                                                  {ckExcluir, u.excluir},
                                                  {ckImprimir, u.imprimir}};
    for (const auto& [caixa, valor] : marcas)
        caixa->setChecked(valor);
    const std::pair<QCheckBox*, std::optional<bool>> exporta[] = {
        {ckAbastecimento, u.exportaAbastecimento}, {ckProducao, u.exportaProducao}, {ckHoraMecanica, u.exportaHoraMecanica}};
    for (const auto& [caixa, valor] : exporta) {
        // A right never decided is shown partly checked, which needs the third state switched on
        // first. A stored false gives a plain clear box with two states, so the two cases remain
        // distinct.
        caixa->setTristate(!valor);
        caixa->setCheckState(!valor ? Qt::PartiallyChecked : *valor ? Qt::Checked : Qt::Unchecked);
    }
}

Usuario TfUsuario::doFormulario() const
{
    // Starting from atual_ keeps what has no widget in the form, such as idempresa, which would
    // otherwise be lost on saving.
    Usuario u = atual_;
    u.nome = edNome->text();
    u.login = edLogin->text();
    u.ativo = ckAtivo->isChecked();
    u.email = edEmail->text();
    u.telefone = edTelefone->text();
    u.ramal = edRamal->text();
    u.celular = edCelular->text();
    u.acessoIntegral = ckAcessoIntegral->isChecked();
    u.todasOperacoes = ckTodasOperacoes->isChecked();
    u.todosMenus = ckTodosMenus->isChecked();
    u.criarUsuario = ckCriarUsuario->isChecked();
    u.incluir = ckIncluir->isChecked();
    u.alterar = ckAlterar->isChecked();
    u.excluir = ckExcluir->isChecked();
    u.imprimir = ckImprimir->isChecked();
    const auto estado = [](const QCheckBox* c) -> std::optional<bool> {
        // The partial state is tested first because isChecked also returns true for it, and an
        // undecided right would turn into a granted one.
        if (c->checkState() == Qt::PartiallyChecked)
            return std::nullopt;
        return c->isChecked();
    };
    u.exportaAbastecimento = estado(ckAbastecimento);
    u.exportaProducao = estado(ckProducao);
    u.exportaHoraMecanica = estado(ckHoraMecanica);
    return u;
}

// Control availability is derived here from the state, the rights of whoever is logged in and the
// user shown. It has to run after any of these changes. For example, someone without podeCriar_
// viewing their own row can use ActAlterar if operacoes_.alterar is set, but the boxes in
// direitos_ stay disabled.
void TfUsuario::definirEstado(Estado estado)
{
    estado_ = estado;
    const bool editando = estado != Estado::Navegando;
    for (QLineEdit* campo : {edNome, edEmail, edTelefone, edRamal, edCelular})
        campo->setReadOnly(!editando);
    // The login identifies the row when it is read, changed or deleted, so it can be typed for a
    // new user and is fixed afterwards.
    edLogin->setReadOnly(estado != Estado::Inserindo);
    ckAtivo->setEnabled(editando);
    // Rights are given only by someone who may create users.
    for (QCheckBox* c : std::as_const(direitos_))
        c->setEnabled(editando && podeCriar_);
    // A disabled group box disables its children whatever was set on them above, so full access
    // locks the single operations even for someone who may give rights.
    grupoOperacoes_->setEnabled(!ckAcessoIntegral->isChecked());
    // One's own password is one's own to change; anyone else's while the
    // row is being changed by who manages users.
    btAlteraSenha->setVisible(estado == Estado::Alterando || (estado == Estado::Navegando && proprio()));
    ActIncluir->setEnabled(!editando && podeCriar_ && operacoes_.incluir);
    ActAlterar->setEnabled(!editando && !atual_.login.isEmpty() && operacoes_.alterar && (podeCriar_ || proprio()));
    // Nobody can delete the account they are logged in with: a manager viewing their own row has
    // ActAlterar available but not this action.
    ActExcluir->setEnabled(!editando && !atual_.login.isEmpty() && podeCriar_ && operacoes_.excluir && !proprio());
    // Unit links do not wait for Gravar, so these two buttons depend on rights and not on the
    // state.
    btAdiciona->setEnabled(podeCriar_ && operacoes_.alterar);
    btRemove->setEnabled(podeCriar_ && operacoes_.alterar);
    ActGravar->setEnabled(editando);
    ActCancelar->setEnabled(editando);
    ActLocalizar->setEnabled(!editando);
}

void TfUsuario::marcarAcessoIntegral(bool marcado)
{
    // Clearing full access clears these seven boxes too; it does not bring back what was ticked
    // before. The export boxes are left alone. setChecked emits no clicked signal, so the menus
    // are marked again explicitly below.
    for (QCheckBox* c : {ckTodasOperacoes, ckTodosMenus, ckCriarUsuario, ckIncluir, ckAlterar, ckExcluir, ckImprimir})
        c->setChecked(marcado);
    grupoOperacoes_->setEnabled(!marcado);
    MarcarMenusUsuario();
}

bool TfUsuario::proprio() const
{
    // Case is ignored, so "ADMIN" and "admin" are the same account. The first test keeps a blank
    // form from matching a session with no login.
    return !atual_.login.isEmpty() && atual_.login.compare(contexto_.sessao.Login, Qt::CaseInsensitive) == 0;
}

void TfUsuario::Incluir()
{
    if (!podeCriar_ || !operacoes_.incluir)
        return;
    // The page changes while the state is still browsing; after definirEstado the tab handler
    // would take it for an attempt to leave an edit and ask about saving.
    paginas->setCurrentIndex(0);
    atual_ = Usuario{};
    // The new user belongs to the company of the session. The form has no field for it, so
    // doFormulario carries this value through to the save.
    atual_.idempresa = contexto_.sessao.IdEmpresa;
    preencher(atual_);
    definirEstado(Estado::Inserindo);
    // The rows of the user shown before are dropped. With the state already at Inserindo,
    // MarcarMenusUsuario then skips the database, as the new user has no stored menus.
    gradeMenus->setRowCount(0);
    MarcarMenusUsuario();
    edLogin->setFocus();
}

void TfUsuario::Alterar()
{
    if (atual_.login.isEmpty() || !operacoes_.alterar || !(podeCriar_ || proprio()))
        return;
    paginas->setCurrentIndex(0);
    definirEstado(Estado::Alterando);
    edNome->setFocus();
}

// Returns true when the caller may go on, which includes having nothing to save, and false when
// the edit is still open. The tab handler and reject use the result to decide whether the user may
// leave.
bool TfUsuario::Gravar()
{
    if (estado_ == Estado::Navegando)
        return true;
    const bool novo = estado_ == Estado::Inserindo;
    const Usuario u = doFormulario();
    // The row is checked before the password is asked for.
    try {
        ValidarUsuario(contexto_.conexao, contexto_.sessao, u, novo);
    } catch (const Erro& erro) {
        alertar(this, erro.mensagem());
        return false;
    }
    // Stays empty when an existing user is changed; that password is handled by AlteraSenha. For a
    // new user, cancelling the password dialog abandons the save but keeps the form and its state,
    // so nothing has to be typed again.
    QString senha;
    if (novo) {
        TfAlteraSenhaUsuario dialogo(this);
        if (dialogo.exec() != QDialog::Accepted)
            return false;
        senha = dialogo.edNovaSenha->text();
    }
    QStringList avisos;
    try {
        // The last argument is a way to ask for a server account, so that dialog appears only if
        // the call makes use of it. A Recusa is shown with its own message alone, while another
        // Erro goes to mostrarErro with a heading.
        avisos = GravarUsuario(contexto_.conexao, contexto_.sessao, u, novo, senha, pedirContaNaTela(this));
    } catch (const Recusa& recusa) {
        alertar(this, recusa.mensagem());
        return false;
    } catch (const Erro& erro) {
        mostrarErro(this, QStringLiteral("Não foi possível gravar o usuário."), erro);
        return false;
    }
    // The row is read back instead of copying u, so the window shows what was stored. This also
    // ends the edit, and the warnings then appear over the saved user.
    mostrarUsuario(u.login, u.idempresa);
    mostrarAvisos(avisos);
    return true;
}

void TfUsuario::Cancelar()
{
    // Reading the row again discards what was typed and returns to browsing. After Incluir atual_
    // is already blank, so the window does not go back to the user shown before.
    mostrarUsuario(atual_.login, atual_.idempresa);
}

void TfUsuario::Excluir()
{
    if (atual_.login.isEmpty() || !podeCriar_ || !operacoes_.excluir || proprio())
        return;
    // Brings the user's data to the front, so the question is answered with the right record in
    // view.
    paginas->setCurrentIndex(0);
    if (!perguntar(this, QStringLiteral("Confirma a exclusão do Registro?"), true))
        return;
    try {
        mostrarAvisos(ExcluirUsuario(contexto_.conexao, contexto_.sessao, atual_.login, atual_.idempresa, pedirContaNaTela(this)));
    } catch (const Recusa& recusa) {
        alertar(this, recusa.mensagem());
        return;
    } catch (const Erro& erro) {
        mostrarErro(this, QStringLiteral("Não foi possível excluir o usuário."), erro);
        return;
    }
    // Cleared before the next read: if that read fails, mostrarUsuario returns early, and the
    // deleted user would otherwise remain as atual_.
    atual_ = Usuario{};
    mostrarUsuario(contexto_.sessao.Login, contexto_.sessao.IdEmpresa);
}

void TfUsuario::Localizar()
{
    PedidoPesquisa pedido;
    pedido.titulos = {QStringLiteral("Nome do Usuário"), QStringLiteral("Login")};
    pedido.campos = {QStringLiteral("nomeusuario"), QStringLiteral("login")};
    pedido.tabela = QStringLiteral("tbusuario");
    pedido.cabecalho = QStringLiteral("Pesquisa de Usuários");
    pedido.limitePadrao = QStringLiteral("100");
    const std::array<QVariant, 6> escolhido = Pesquisar(contexto_, pedido, this);
    // Results follow pedido.campos, so index 1 is the login. Null or empty means no user was
    // chosen.
    if (escolhido[1].isNull() || escolhido[1].toString().isEmpty())
        return;
    paginas->setCurrentIndex(0);
    // The search returns no company, so the session's is tried first and mostrarUsuario falls back
    // to the others.
    mostrarUsuario(escolhido[1].toString(), contexto_.sessao.IdEmpresa);
}

void TfUsuario::AlteraSenha()
{
    // definirEstado expresses the permission as the button's visibility, and this test relies on
    // it instead of repeating the condition.
    if (!btAlteraSenha->isVisible())
        return;
    TfAlteraSenhaUsuario dialogo(this);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    try {
        mostrarAvisos(AlterarSenhaUsuario(contexto_.conexao, contexto_.sessao, atual_.login, atual_.idempresa, dialogo.edNovaSenha->text(),
                                          pedirContaNaTela(this)));
    } catch (const Recusa& recusa) {
        alertar(this, recusa.mensagem());
    } catch (const Erro& erro) {
        alertar(this, QStringLiteral("Usuario Sem Autorização Para Mudar A Senha !!\n\n") + erro.mensagem());
    }
}

void TfUsuario::mostrarAvisos(const QStringList& avisos)
{
    if (!avisos.isEmpty())
        alertar(this, avisos.join(QStringLiteral("\n")));
}

void TfUsuario::carregarMenus()
{
    gradeMenus->setRowCount(0);
    if (atual_.login.isEmpty())
        return;
    try {
        // The action's name, column 0, becomes the hidden key of the row, and columns 1 to 4 fill
        // the visible cells. Double clicking a row can thus address the menu by name while the
        // user sees its description.
        QSqlQuery q = contexto_.conexao.executar(QStringLiteral("select nomemenu, descricao, opincluir, opalterar, opexcluir from tbmenu "
                                                                "where login = :login and idempresa = :idempresa order by descricao"),
                                                 {{QStringLiteral("login"), atual_.login}, {QStringLiteral("idempresa"), atual_.idempresa}});
        while (q.next())
            adicionarLinha(gradeMenus, {q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString()}, q.value(0));
    } catch (const Erro& erro) {
        mostrarErro(this, QStringLiteral("Não foi possível ler os menus do usuário."), erro);
    }
}

void TfUsuario::MarcarMenusUsuario()
{
    // During an edit the form is used, so ticking or clearing ckTodosMenus recolours the replica
    // at once, before anything is saved.
    const Usuario u = estado_ == Estado::Navegando ? atual_ : doFormulario();
    QStringList permitidas;
    if (!u.todosMenus && !u.login.isEmpty() && estado_ != Estado::Inserindo) {
        try {
            permitidas = MenusDoUsuario(contexto_.conexao, u.login, u.idempresa);
        } catch (const Erro& erro) {
            mostrarErro(this, QStringLiteral("Não foi possível ler os menus do usuário."), erro);
        }
    }
    // Each entry, and each menu holding an allowed entry, gets the allowed mark.
    std::function<bool(QMenu*)> marcar = [&](QMenu* menu) {
        bool algum = false;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            // A submenu is marked through its own call before its result is combined below, so no
            // entry is skipped once an allowed one is found. With one allowed entry out of three,
            // the submenu is green; with none, or when it is empty, it is red.
            const bool permitida = a->menu() ? marcar(a->menu()) : u.todosMenus || permitidas.contains(a->objectName());
            a->setIcon(marca(permitida));
            algum = algum || permitida;
        }
        return algum;
    };
    // The bar's own titles keep their text: a menu bar shows an icon instead.
    for (QAction* topo : ConfiguraMenus->actions())
        if (topo->menu())
            marcar(topo->menu());
}

void TfUsuario::alternarMenu(const QString& nomeAcao, const QString& descricao)
{
    // Permissions are stored under the user's login and company, and a user still being typed has
    // no saved row yet.
    if (estado_ == Estado::Inserindo) {
        alertar(this, QStringLiteral("Grave o usuário antes de liberar os menus."));
        return;
    }
    // The form is consulted rather than atual_, so a box ticked but not yet saved counts. With all
    // menus allowed, a single permission would make no difference to the marks.
    if (doFormulario().todosMenus) {
        alertar(this, MensagemTodosOsMenus);
        return;
    }
    try {
        AlternarMenu(contexto_.conexao, contexto_.sessao, atual_.login, atual_.idempresa, nomeAcao, descricao);
    } catch (const Recusa& recusa) {
        alertar(this, recusa.mensagem());
        return;
    } catch (const Erro& erro) {
        mostrarErro(this, QStringLiteral("Não foi possível alterar o menu do usuário."), erro);
        return;
    }
    // Grid and replica show the same permissions, so both are refreshed from the database after a
    // change.
    carregarMenus();
    MarcarMenusUsuario();
}

void TfUsuario::desabilitarMenuDaGrade(int linha)
{
    const QTableWidgetItem* item = gradeMenus->item(linha, 0);
    // The cell may be missing, so it is tested before its key is used. The grid lists menus the
    // user already has, and toggling one of them takes it away through the same path as the
    // replica.
    if (!item || !perguntar(this, QStringLiteral("Deseja desabilitar este menu para o usuário?")))
        return;
    alternarMenu(item->data(Qt::UserRole).toString(), item->text());
}

void TfUsuario::carregarUnidades()
{
    gradeUnidades->setRowCount(0);
    gradePares->setRowCount(0);
    try {
        QSqlQuery todas = contexto_.conexao.executar(
            QStringLiteral("select d.idempresa, e.nome, d.idunidade, d.nomeunidade from tbunidade d inner join tbempresa e "
                           "on e.idempresa = d.idempresa order by d.idempresa, d.idunidade"));
        // The key holds the company and unit numbers from columns 0 and 2: a row with company 1
        // and unit 4 carries {1, 4}. Both grids use this order, and the add and remove methods
        // read it back by position.
        while (todas.next())
            adicionarLinha(gradeUnidades,
                           {todas.value(0).toString(), todas.value(1).toString(), todas.value(2).toString(), todas.value(3).toString()},
                           QVariantList{todas.value(0), todas.value(2)});
        QSqlQuery pares = contexto_.conexao.executar(
            QStringLiteral("select u.idempresa, e.nome, u.idunidade, d.nomeunidade from tbusuarioempresa u inner join tbempresa e "
                           "on e.idempresa = u.idempresa inner join tbunidade d on d.idunidade = u.idunidade and d.idempresa = u.idempresa "
                           "where u.login = :login order by u.idempresa, u.idunidade"),
            {{QStringLiteral("login"), edLogin->text()}});
        while (pares.next())
            adicionarLinha(gradePares, {pares.value(0).toString(), pares.value(1).toString(), pares.value(2).toString(), pares.value(3).toString()},
                           QVariantList{pares.value(0), pares.value(2)});
    } catch (const Erro& erro) {
        mostrarErro(this, QStringLiteral("Não foi possível ler as unidades."), erro);
    }
    // Selecting the first row gives the buttons a target straight away. It also means the
    // selection returns to the top after each reload.
    for (QTableWidget* g : {gradeUnidades, gradePares})
        if (g->rowCount() > 0)
            g->selectRow(0);
}

void TfUsuario::adicionarUnidade()
{
    const int linha = gradeUnidades->currentRow();
    // currentRow is -1 when nothing is selected, and a link needs a user to belong to.
    if (linha < 0 || atual_.login.isEmpty())
        return;
    const QVariantList chave = gradeUnidades->item(linha, 0)->data(Qt::UserRole).toList();
    try {
        LiberarUnidade(contexto_.conexao, contexto_.sessao, atual_.login, chave.value(0).toInt(), chave.value(1).toInt());
    } catch (const Recusa& recusa) {
        alertar(this, recusa.mensagem());
    } catch (const Erro& erro) {
        mostrarErro(this, QStringLiteral("Não foi possível liberar a unidade."), erro);
    }
    // Reloaded after a refusal or an error as well, so the lists show what is stored whatever the
    // outcome.
    carregarUnidades();
}

void TfUsuario::removerUnidade()
{
    // The pair comes from the lower grid, which holds this user's units; with none listed there is
    // no current row and nothing happens.
    const int linha = gradePares->currentRow();
    if (linha < 0)
        return;
    const QVariantList chave = gradePares->item(linha, 0)->data(Qt::UserRole).toList();
    try {
        RetirarUnidade(contexto_.conexao, contexto_.sessao, atual_.login, chave.value(0).toInt(), chave.value(1).toInt());
    } catch (const Recusa& recusa) {
        alertar(this, recusa.mensagem());
    } catch (const Erro& erro) {
        mostrarErro(this, QStringLiteral("Não foi possível retirar a unidade."), erro);
    }
    carregarUnidades();
}

// A user shown must be able to log in somewhere; when no pair could ever
// satisfy the list (no unit of a company with a city), the warning is all.
bool TfUsuario::podeFechar()
{
    if (atual_.login.isEmpty())
        return true;
    try {
        // One pair is enough to let the window close.
        if (!paresDoUsuario(contexto_.conexao, atual_.login).isEmpty())
            return true;
        QSqlQuery possiveis =
            contexto_.conexao.executar(QStringLiteral("select count(*) from tbunidade d inner join tbempresa e on e.idempresa = d.idempresa "
                                                      "inner join tbcidade c on c.idcidade = e.idcidade"));
        // With no possible pair, the warning appears and the window closes, since asking for a
        // unit would trap the user. With 5 possible pairs, the window stays open on the units
        // page.
        const bool haOndeRelacionar = possiveis.next() && possiveis.value(0).toInt() > 0;
        alertar(this, QStringLiteral("Favor relacionar a unidade para este usuário."));
        if (!haOndeRelacionar)
            return true;
    } catch (const Erro& erro) {
        // A failed read also lets the window close, so a lost connection does not keep the user in
        // it.
        mostrarErro(this, QStringLiteral("Não foi possível ler as unidades do usuário."), erro);
        return true;
    }
    // When this changes the page, the tab handler loads the units, because reject has already
    // settled any open edit.
    paginas->setCurrentIndex(1);
    return false;
}

// QDialog brings Esc and closing the window here as well as ActSair, so this is where leaving can
// be stopped. The edit is settled first, by the same rule as a change of tab, so podeFechar judges
// the user as finally stored or restored.
void TfUsuario::reject()
{
    if (estado_ != Estado::Navegando) {
        if (perguntar(this, QStringLiteral("Salvar as alterações?")) ? !Gravar() : (Cancelar(), false))
            return;
    }
    if (podeFechar())
        T_FPai::reject();
}

} // namespace quarvo
