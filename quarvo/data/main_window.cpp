/*
 * Builds the main window from one table of actions and decides which of them the user may see and
 * run. The constructor creates the actions, has the company and unit selected, applies the user's
 * rights, fills the status bar and commits what the start left open. An action is enabled on two
 * conditions: implementar() records that code is attached to it, and AplicarPermissoesMenu() adds
 * the permission. The action name ties everything together, so it must be the same in the table,
 * in the handlers and in the permissions.
 */
#include "quarvo/data/main_window.h"
#include "quarvo/data/window_openers.h"

#include "core/base/errors.h"
#include "core/config/system_ini.h"
#include "core/report/registration_reports.h"
#include "core/users/rights.h"
#include "quarvo/app/context.h"
#include "quarvo/collection/collection_window.h"
#include "quarvo/data/about_dialog.h"
#include "quarvo/data/pictures.h"
#include "quarvo/data/startup.h"
#include "quarvo/masterdata/places_window.h"
#include "quarvo/masterdata/registration_window.h"
#include "quarvo/report/collection_report_windows.h"
#include "quarvo/report/preview_window.h"
#include "quarvo/review/consistency_window.h"
#include "quarvo/sapexport/export_window.h"
#include "quarvo/terminal/collector_window.h"
#include "quarvo/terminal/map_group_window.h"
#include "quarvo/terminal/map_window.h"
#include "quarvo/terminal/options_window.h"
#include "quarvo/users/users_window.h"
#include "widgets/button_bar.h"
#include "widgets/messages.h"

#include <QAction>
#include <QCloseEvent>
#include <QDate>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

namespace quarvo {

namespace {

// Each action of the main window: its name, caption and place in the menus
// ("" for none; "|" separates submenus). A window that is not part of the
// program yet leaves its action visible but disabled.
struct DefinicaoAcao {
    // Key of acoes_ and implementadas_ and the name asked of the permissions. acao() returns null
    // for a name that is not in the table.
    const char* nome;
    // Stays as the action's text only when menu is empty; otherwise the last part of the path
    // replaces it.
    const char* legenda;
    const char* menu;
};

// Entries are appended in this order, which is therefore the order in the menus: acCadSair comes
// last of its menu so that its separator and the exit close it. Rows that share a menu must spell
// its title alike, ampersand included.
const DefinicaoAcao Acoes[] = {
    {"acCadCidade", "Cidade", "&Cadastros|Ci&dade"},
    {"acCadEmpresa", "Empresa", "&Cadastros|&Empresa"},
    {"acCadUnidade", "Unidades", "&Cadastros|&Unidades"},
    {"acCadDiagrama", "Objeto de custo", "&Cadastros|O&bjeto de custo"},
    {"acCadApontadores", "Apontadores", "&Cadastros|&Apontadores"},
    {"acCadColetores", "Coletores", "&Cadastros|&Coletores"},
    {"acCadOperacoes", "Operações", "&Cadastros|&Operações"},
    {"acCadTiposMateriais", "Tipos de materiais", "&Cadastros|&Tipos de materiais"},
    {"acCadLocaisOperacao", "Locais de operação", "&Cadastros|&Locais de operação"},
    {"acCadTipoOleo", "Tipos de óleos", "&Cadastros|Tipos de óleos"},
    {"acCadCompartimentos", "Compartimentos", "&Cadastros|Co&mpartimentos"},
    {"acCadTiposAbastecimentos", "Tipos de abastecimentos", "&Cadastros|T&ipos de abastecimentos"},
    {"acCadOcorrencias", "Ocorrências", "&Cadastros|Ocorrê&ncias"},
    {"acCadTiposVeiculos", "Tipos de veículos", "&Cadastros|Ti&pos de veículos"},
    {"acCadVeiculos", "Veículos", "&Cadastros|&Veículos"},
    {"acCadMapasMapeamento", "Mapeamentos", "&Cadastros|Mapa&s|&Mapeamentos"},
    {"acCadMapasGrupoMapas", "Grupos de mapas", "&Cadastros|Mapa&s|&Grupos de mapas"},
    {"acCadSair", "Sair", "&Cadastros|-|Sai&r"},
    {"acEquipColetar", "Coletar", "&Equipamentos|&Coletar"},
    {"acEquipConsistencia", "Consistência das informações", ""},
    {"acEquipExportaSap", "Exportar dados para SAP", "&Equipamentos|&Exportar dados para SAP"},
    {"acConfUsuario", "Usuários", "C&onfigurações|&Usuários"},
    {"acRelCadColetores", "Coletores", "&Relatórios|&Cadastros|&Coletores"},
    {"acRelCadApontadores", "Apontadores", "&Relatórios|&Cadastros|&Apontadores"},
    {"acRelCadLocalOperacao", "Locais de operação", "&Relatórios|&Cadastros|&Locais de operação"},
    {"acRelCadOperacao", "Operações", "&Relatórios|&Cadastros|&Operações"},
    {"acRelCadTipoAbastecimento", "Tipos de abastecimento", "&Relatórios|&Cadastros|T&ipos de abastecimento"},
    {"acRelCadCompartimento", "Compartimentos", "&Relatórios|&Cadastros|Co&mpartimentos"},
    {"acRelCadTipoMaterial", "Tipos de materiais", "&Relatórios|&Cadastros|&Tipos de materiais"},
    {"acRelCadDiagramadeRede", "Objeto de custo", "&Relatórios|&Cadastros|O&bjeto de custo"},
    {"acRelCadTipoVeiculo", "Tipos de veículos", "&Relatórios|&Cadastros|Ti&pos de veículos"},
    {"acRelCadTipoOleo", "Tipos de óleos", "&Relatórios|&Cadastros|Tipo&s de óleos"},
    {"acRelCadOcorrencias", "Ocorrências", "&Relatórios|&Cadastros|Oco&rrências"},
    {"acRelCadVeiculos", "Veículos", "&Relatórios|&Cadastros|&Veículos"},
    {"acRelCadMapasMapeamento", "Mapas", "&Relatórios|&Cadastros|Mapas"},
    {"acRelColetasdodia", "Coletas do dia", "&Relatórios|C&oletas|&Coletas do dia"},
    {"acRelColetasRealizadas", "Coletas realizadas", "&Relatórios|C&oletas|C&oletas realizadas"},
    {"acRelColetasPeriodo", "Coletas por período", "&Relatórios|C&oletas|Co&letas por período"},
    {"acRelOcorrencias", "Ocorrências", "&Relatórios|Oco&rrências"},
    {"acUtilOpcoes", "Opções", "&Utilitários|&Opções"},
    {"acAjudaSobre", "Sobre", "&Ajuda|&Sobre"},
};

// Finds the menu with this title directly under pai, or under the bar when pai is null, and
// creates it if there is none. Only direct children are compared, so "&Cadastros" on the bar and
// "&Cadastros" inside "&Relatórios" remain two menus.
QMenu* submenu(QMenuBar* barra, QMenu* pai, const QString& titulo)
{
    const QList<QAction*> existentes = pai ? pai->actions() : barra->actions();
    for (QAction* a : existentes)
        if (a->menu() && a->text() == titulo)
            return a->menu();
    return pai ? pai->addMenu(titulo) : barra->addMenu(titulo);
}

} // namespace

TfmMain::TfmMain(Contexto& contexto, QWidget* pai) : QMainWindow(pai), contexto_(contexto)
{
    // Comes before any window is opened, since an opener left empty opens nothing.
    ligarAberturas(contexto_);
    setWindowTitle(TituloAplicacao);
    setObjectName(QStringLiteral("TfmMain"));

    auto* cliente = new QLabel(this);
    cliente->setAutoFillBackground(true);
    cliente->setStyleSheet(QStringLiteral("background: white"));
    cliente->setPixmap(faixaLateral(180, 1200));
    cliente->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The picture is cut by the window, never the window held to its height.
    cliente->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setCentralWidget(cliente);
    imgLogoKelvaram_ = new QLabel(this);
    imgLogoKelvaram_->setObjectName(QStringLiteral("imgLogoKelvaram"));
    imgLogoKelvaram_->setPixmap(logotipo(64));
    // The logo is in no layout, so it is sized by hand to its picture; posicionarLogo() places it.
    imgLogoKelvaram_->resize(imgLogoKelvaram_->pixmap().size());

    // Must come before the permissions are applied, because that step walks the actions and menus
    // made here.
    criarAcoes();
    // The selection dialog opens before the window shows: give it the place
    // it will have, so the dialog is centred on the screen.
    setGeometry(screen()->availableGeometry());

    try {
        SelecionarEmpresaUnidade(contexto_, this);
        AplicarPermissoesMenu(Direitos::ler(contexto_.conexao, contexto_.sessao).menus());
    } catch (const Erro& erro) {
        mostrarErro(this, QStringLiteral("Não foi possível abrir a empresa e a unidade."), erro);
    }

    const int larguras[] = {100, 70, 300, 500};
    // Read after the selection, so that the unit and company are those chosen. The texts are
    // copied once and do not follow later changes of the session.
    const QString textos[] = {contexto_.sessao.Login, QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), contexto_.sessao.NomeUnidade,
                              contexto_.sessao.NomeEmpresa};
    for (int i = 0; i < 4; ++i) {
        auto* painel = new QLabel(textos[i], this);
        painel->setMinimumWidth(larguras[i]);
        if (i == 1)
            painel->setAlignment(Qt::AlignCenter);
        statusBar()->addWidget(painel);
        paineis_.append(painel);
    }

    try {
        // Ends a transaction still open from the steps above, so that the user's work does not
        // begin inside it.
        if (contexto_.conexao.emTransacao())
            contexto_.conexao.commit();
    } catch (const Erro& erro) {
        mostrarErro(this, QStringLiteral("Não foi possível gravar as alterações do início no banco de dados."), erro);
    }
}

// Janela must be constructible from the context and a parent. It lives on the stack for one
// exec(), so each opening starts anew and keeps nothing from the last.
template <typename Janela> void TfmMain::abrirAoAcionar(const QString& nomeAcao)
{
    QAction* a = acao(nomeAcao);
    implementar(a);
    connect(a, &QAction::triggered, this, [this] {
        Janela janela(contexto_, this);
        janela.exec();
    });
}

// Works in three passes: the table becomes actions and menus, handlers are attached by name, then
// the tool bar twins are made. The order matters, since acao() finds only what the first pass
// inserted and a twin copies the enabled state that implementar() has set.
void TfmMain::criarAcoes()
{
    for (const DefinicaoAcao& d : Acoes) {
        auto* a = new QAction(QString::fromUtf8(d.legenda), this);
        a->setObjectName(QString::fromLatin1(d.nome));
        // Stays disabled until implementar() is called for it.
        a->setEnabled(false);
        acoes_.insert(a->objectName(), a);
        const QStringList caminho = QString::fromUtf8(d.menu).split(QLatin1Char('|'), Qt::SkipEmptyParts);
        if (caminho.isEmpty()) {
            // With no menu to hold it, the action is attached to the window itself.
            addAction(a);
            continue;
        }
        // Null until the first part has been taken, so a path that is not empty needs at least two
        // parts and cannot begin with "-".
        QMenu* menu = nullptr;
        // Walks all parts but the last, which is the entry itself. "&Cadastros|Mapa&s|&Grupos de
        // mapas" goes down two menus and adds the entry there; "&Cadastros|-|Sai&r" adds a
        // separator to "&Cadastros" and then the entry to that same menu.
        for (qsizetype i = 0; i + 1 < caminho.size(); ++i) {
            if (caminho[i] == QLatin1String("-")) {
                menu->addSeparator();
                continue;
            }
            menu = submenu(menuBar(), menu, caminho[i]);
        }
        a->setText(caminho.last());
        menu->addAction(a);
    }

    implementar(acao(QStringLiteral("acCadSair")));
    // Goes through closeEvent(), so leaving by the menu asks the same question as closing the
    // window.
    connect(acao(QStringLiteral("acCadSair")), &QAction::triggered, this, &QWidget::close);
    abrirAoAcionar<TfColeta>(QStringLiteral("acEquipColetar"));
    abrirAoAcionar<TfConsistencia>(QStringLiteral("acEquipConsistencia"));
    abrirAoAcionar<TfExportaSAP>(QStringLiteral("acEquipExportaSap"));
    for (const DefinicaoCadastro* cadastro : todosOsCadastros()) {
        QAction* a = acao(cadastro->acao);
        implementar(a);
        // The handler keeps the pointer, so the definitions must live as long as this window.
        connect(a, &QAction::triggered, this, [this, cadastro] {
            TfCadastro janela(contexto_, *cadastro, this);
            janela.exec();
        });
    }
    abrirAoAcionar<TfCidade>(QStringLiteral("acCadCidade"));
    abrirAoAcionar<TfColetor>(QStringLiteral("acCadColetores"));
    abrirAoAcionar<TfMapa>(QStringLiteral("acCadMapasMapeamento"));
    abrirAoAcionar<TfGrupoMapa>(QStringLiteral("acCadMapasGrupoMapas"));
    implementar(acao(QStringLiteral("acUtilOpcoes")));
    connect(acao(QStringLiteral("acUtilOpcoes")), &QAction::triggered, this, [this] {
        TfConfig opcoes(contexto_, this);
        opcoes.exec();
        // Read again however the dialog was closed, so that the session follows a port changed
        // there.
        contexto_.sessao.PortaIButton = lerPortaIButton(contexto_.ini);
    });
    abrirAoAcionar<TfRelColetasdodia>(QStringLiteral("acRelColetasdodia"));
    abrirAoAcionar<TfRelColetasRealizadas>(QStringLiteral("acRelColetasRealizadas"));
    abrirAoAcionar<TfRelColetasPeriodo>(QStringLiteral("acRelColetasPeriodo"));
    abrirAoAcionar<TfRelOcorrencia>(QStringLiteral("acRelOcorrencias"));
    for (const RelatorioDeCadastro& relatorio : relatoriosDeCadastro()) {
        QAction* a = acao(relatorio.acao);
        implementar(a);
        // The handler refers to the list's own element, so the list must outlive this window.
        connect(a, &QAction::triggered, this, [this, &relatorio] { visualizarRelatorioDeCadastro(contexto_, relatorio, this); });
    }
    implementar(acao(QStringLiteral("acConfUsuario")));
    connect(acao(QStringLiteral("acConfUsuario")), &QAction::triggered, this, [this] {
        TfUsuario usuarios(contexto_, menuBar(), this);
        usuarios.exec();
        try {
            // Rights may have changed in the users window, so the menus follow at once. A failed
            // read throws before any action is touched, and the earlier permissions stay.
            AplicarPermissoesMenu(Direitos::ler(contexto_.conexao, contexto_.sessao).menus());
        } catch (const Erro& erro) {
            mostrarErro(this, QStringLiteral("Não foi possível aplicar as permissões de menu."), erro);
        }
    });
    implementar(acao(QStringLiteral("acAjudaSobre")));
    connect(acao(QStringLiteral("acAjudaSobre")), &QAction::triggered, this, [this] {
        TfSobre sobre(contexto_.sessao, this);
        sobre.exec();
    });

    // The tool bar's buttons run the same code as their menu twins.
    auto* barra = new BarraDeBotoes(this);
    barra->setObjectName(QStringLiteral("Ferramentas"));
    barra->setIconSize(QSize(24, 24));
    addToolBar(barra);
    const struct {
        const char* gemea;
        const char* legenda;
        const char* dica;
        // False keeps the button off the bar; its action is added to the window alone.
        bool naBarra;
    } atalhos[] = {
        {"acEquipColetar", "Coletar", "Coletar dados", true},
        {"acEquipExportaSap", "Exportar", "Exportar para SAP", true},
        {"acEquipConsistencia", "Consistência", "Consistência dos dados", false},
    };
    for (const auto& atalho : atalhos) {
        QAction* gemea = acao(QString::fromLatin1(atalho.gemea));
        auto* a = new QAction(QString::fromUtf8(atalho.legenda), this);
        a->setToolTip(QString::fromUtf8(atalho.dica));
        // The signal connected next reports only later changes, so the present state is copied
        // first.
        a->setEnabled(gemea->isEnabled());
        connect(gemea, &QAction::enabledChanged, a, &QAction::setEnabled);
        connect(a, &QAction::triggered, gemea, &QAction::trigger);
        // Visibility is not linked by a signal: AplicarPermissoesMenu() sets it from the twin's
        // name kept here.
        botoesDaBarra_.append({a, gemea->objectName()});
        if (atalho.naBarra)
            barra->addAction(a);
        else
            addAction(a);
    }
}

void TfmMain::implementar(QAction* a)
{
    // Remembered apart from the enabled state, which permissions may turn off and later on again.
    implementadas_.insert(a->objectName());
    a->setEnabled(true);
}

void TfmMain::AplicarPermissoesMenu(const PermissoesMenu& permissoes)
{
    for (QAction* a : std::as_const(acoes_)) {
        const bool permitida = permissoes.permite(a->objectName());
        a->setVisible(permitida);
        // A permitted action with no code attached is shown but disabled; one that is not
        // permitted is hidden even if it has code. The tool bar twins receive this state through
        // enabledChanged.
        a->setEnabled(permitida && implementadas_.contains(a->objectName()));
    }
    for (const auto& [botao, gemea] : std::as_const(botoesDaBarra_))
        botao->setVisible(permissoes.permite(gemea));
    // Submenus and menus show when something inside them may be used; the
    // names compare here without regard to case, as the rows were written.
    QSet<QString> permitidas;
    for (const QString& nome : permissoes.acoes)
        permitidas.insert(nome.toLower());
    for (QAction* topo : menuBar()->actions())
        if (topo->menu())
            topo->setVisible(mostrarMenu(topo->menu(), permitidas, permissoes.todas));
}

// Works from the innermost menus outwards, setting each submenu's visibility and returning whether
// anything in this menu is permitted. With acCadMapasGrupoMapas as the only permission, "Mapa&s"
// returns true and so does "&Cadastros", while "&Relatórios" returns false and is hidden.
// Separators have no entry in acoes_ and do not count.
bool TfmMain::mostrarMenu(QMenu* menu, const QSet<QString>& permitidas, bool todas)
{
    bool algum = false;
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            // Called on a line of its own: placed after the || it would be skipped once algum is
            // true, and later submenus would keep their old visibility.
            const bool dentro = mostrarMenu(a->menu(), permitidas, todas);
            a->setVisible(dentro);
            algum = algum || dentro;
        } else if (acoes_.contains(a->objectName())) {
            // Asks for the permission only, so a menu whose permitted entries are all disabled
            // still shows.
            algum = algum || todas || permitidas.contains(a->objectName().toLower());
        }
    }
    return algum;
}

// Gives the texts in panel order: login, date, unit, company.
QStringList TfmMain::textosDaBarraDeStatus() const
{
    QStringList textos;
    for (const QLabel* painel : paineis_)
        textos.append(painel->text());
    return textos;
}

void TfmMain::posicionarLogo()
{
    // Keeps 20 pixels to the right edge and 110 to the bottom: in a window 1000 wide, a logo 100
    // wide starts at 880.
    imgLogoKelvaram_->move(width() - imgLogoKelvaram_->width() - 20, height() - imgLogoKelvaram_->height() - 110);
    // The logo is a sibling of the central label and has to stay above it.
    imgLogoKelvaram_->raise();
}

void TfmMain::showEvent(QShowEvent* evento)
{
    QMainWindow::showEvent(evento);
    // Places the logo at each showing, even when no resize comes with it.
    posicionarLogo();
}

void TfmMain::resizeEvent(QResizeEvent* evento)
{
    QMainWindow::resizeEvent(evento);
    posicionarLogo();
}

void TfmMain::closeEvent(QCloseEvent* evento)
{
    // Ignoring the event keeps the window open.
    if (perguntar(this, QStringLiteral("Deseja realmente sair do sistema?")))
        evento->accept();
    else
        evento->ignore();
}

} // namespace quarvo
