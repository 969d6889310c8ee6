/*
 * Lets the user choose kept collections and mail them as one message. The left list shows what the
 * collector code and period find in the program's folder; the right one is redrawn from
 * escolhidos_, the list of file paths that is the real choice. Buttons and activated rows turn
 * rows into paths, adicionar and remover change escolhidos_, and mostrarEscolhidos rebuilds the
 * right list. Filtering replaces the left list alone, so files chosen under one filter stay chosen
 * under the next. enviar builds the message from escolhidos_ and the mail settings that ini_ holds
 * at that moment.
 */
#include "fieldutil/send_window.h"

#include "core/base/errors.h"
#include "core/base/ini_file.h"
#include "core/base/text/dates.h"
#include "core/mail/mail_settings.h"
#include "fieldutil/backup_files.h"
#include "fieldutil/collection_mail.h"
#include "fieldutil/field_settings.h"
#include "fieldutil/white_form.h"
#include "widgets/button_bar.h"
#include "widgets/date_field.h"
#include "widgets/email_sending.h"
#include "widgets/field_mail_dialog.h"
#include "widgets/icons.h"
#include "widgets/messages.h"
#include "widgets/window_frame.h"

#include <QAction>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fieldcol {

namespace {

// Both lists are made here because preencher fills them alike: the collector goes in column 0 and
// the date in column 1, and the headers must keep that order.
QTreeWidget* criarLista(QWidget* pai, const QString& nome)
{
    auto* lista = new QTreeWidget(pai);
    lista->setObjectName(nome);
    lista->setRootIsDecorated(false);
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->setHeaderLabels({QStringLiteral("Coletor"), QStringLiteral("Data da coleta")});
    lista->header()->resizeSection(0, 70);
    lista->header()->setStretchLastSection(true);
    return lista;
}

// Each row carries its file's path in column 0 under Qt::UserRole, the link from a row back to its
// file. clear() deletes the old rows, so a row pointer kept from before the call is dangling after
// it.
void preencher(QTreeWidget* lista, const QList<ColetaGuardada>& coletas)
{
    lista->clear();
    for (const ColetaGuardada& c : coletas) {
        auto* linha = new QTreeWidgetItem(lista, {c.coletor, quarvo::DataPorExtensoHora(c.momento)});
        linha->setData(0, Qt::UserRole, c.caminho);
        linha->setToolTip(1, QDir::toNativeSeparators(c.caminho));
    }
}

// The column and role must match those preencher writes; any other pair would give an empty path.
QString caminhoDaLinha(const QTreeWidgetItem* linha)
{
    return linha->data(0, Qt::UserRole).toString();
}

// Returns the paths rather than the rows, so the result stays valid when the list is refilled and
// its rows are deleted.
QStringList caminhosSelecionados(const QTreeWidget* lista)
{
    QStringList caminhos;
    for (const QTreeWidgetItem* linha : lista->selectedItems())
        caminhos << caminhoDaLinha(linha);
    return caminhos;
}

// Takes every row whether selected or not. On the left list that means the rows of the last
// filter, so ">>" adds what is listed, not all that the folder holds.
QStringList todosOsCaminhos(const QTreeWidget* lista)
{
    QStringList caminhos;
    for (int i = 0; i < lista->topLevelItemCount(); ++i)
        caminhos << caminhoDaLinha(lista->topLevelItem(i));
    return caminhos;
}

QToolButton* criarBotaoDeMover(QWidget* pai, const QString& texto, const QString& dica)
{
    auto* botao = new QToolButton(pai);
    botao->setText(texto);
    botao->setToolTip(dica);
    botao->setFixedSize(36, 28);
    return botao;
}

} // namespace

// ini is kept by reference and used again by enviar and configurar, so it must outlive the window.
// escolhidos_ starts empty, and so does the right list.
TfEnviaColetas::TfEnviaColetas(QString pastaPrograma, quarvo::ArquivoIni& ini, QWidget* pai)
    : QDialog(pai), pastaPrograma_(std::move(pastaPrograma)), ini_(ini)
{
    setWindowTitle(TituloPrograma);
    pintarDeBranco(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* titulo = nullptr;
    layout->addWidget(quarvo::criarCabecalho(this, titulo));
    // criarCabecalho sets titulo through its second argument, so the text can be given only after
    // that call.
    titulo->setText(QStringLiteral("Enviar coletas por email"));

    auto* grupoDisp = new QGroupBox(QStringLiteral("Coletas disponíveis"), this);
    auto* gradeDisp = new QGridLayout(grupoDisp);
    edColetor = new QLineEdit(grupoDisp);
    edColetor->setObjectName(QStringLiteral("edColetor"));
    edColetor->setMaxLength(6);
    // The pattern also accepts an empty text. This matters because QLineEdit holds back
    // editingFinished while its validator finds the text unacceptable, and the user must be able
    // to clear the code.
    edColetor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edColetor));
    edColetor->setFixedWidth(80);
    const QDate hoje = QDate::currentDate();
    // The period opens as the 30 days up to today: on 31 March it runs from 1 March to 31 March.
    // Today is read once, so a window left open past midnight keeps its dates.
    edIni = new quarvo::CampoData(hoje.addDays(-30), grupoDisp);
    edIni->setObjectName(QStringLiteral("edIni"));
    edIni->definirTituloDoCalendario(QStringLiteral("Selecione a data inicial"));
    edFim = new quarvo::CampoData(hoje, grupoDisp);
    edFim->setObjectName(QStringLiteral("edFim"));
    edFim->definirTituloDoCalendario(QStringLiteral("Selecione a data final"));
    btFiltrar = new QToolButton(grupoDisp);
    btFiltrar->setObjectName(QStringLiteral("btFiltrar"));
    btFiltrar->setText(QStringLiteral("Filtrar"));
    btFiltrar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btFiltrar->setIcon(quarvo::iconeDaAcao(QStringLiteral("Filtrar"), style()));
    auto* rotuloColetor = new QLabel(QStringLiteral("Código coletor:"), grupoDisp);
    rotuloColetor->setBuddy(edColetor);
    auto* rotuloPeriodo = new QLabel(QStringLiteral("Período da coleta:"), grupoDisp);
    rotuloPeriodo->setBuddy(edIni->campo());
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(edIni);
    periodo->addWidget(new QLabel(QStringLiteral("a"), grupoDisp));
    periodo->addWidget(edFim);
    periodo->addWidget(btFiltrar);
    periodo->addStretch(1);
    gradeDisp->addWidget(rotuloColetor, 0, 0);
    gradeDisp->addWidget(edColetor, 0, 1, Qt::AlignLeft);
    gradeDisp->addWidget(rotuloPeriodo, 1, 0);
    gradeDisp->addLayout(periodo, 1, 1);
    lvArqDisp = criarLista(grupoDisp, QStringLiteral("lvArqDisp"));
    lvArqDisp->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gradeDisp->addWidget(lvArqDisp, 2, 0, 1, 2);

    auto* botoes = new QVBoxLayout;
    btAdicionar = criarBotaoDeMover(this, QStringLiteral(">"), QStringLiteral("Enviar as coletas selecionadas"));
    btRemover = criarBotaoDeMover(this, QStringLiteral("<"), QStringLiteral("Retirar as coletas selecionadas"));
    btAdicionarTodos = criarBotaoDeMover(this, QStringLiteral(">>"), QStringLiteral("Enviar todas as coletas listadas"));
    btRemoverTodos = criarBotaoDeMover(this, QStringLiteral("<<"), QStringLiteral("Retirar todas as coletas"));
    botoes->addStretch(1);
    for (QToolButton* b : {btAdicionar, btRemover, btAdicionarTodos, btRemoverTodos})
        botoes->addWidget(b);
    botoes->addStretch(1);

    auto* grupoEnviar = new QGroupBox(QStringLiteral("Coletas a enviar"), this);
    auto* layoutEnviar = new QVBoxLayout(grupoEnviar);
    lvArqAEnviar = criarLista(grupoEnviar, QStringLiteral("lvArqAEnviar"));
    lvArqAEnviar->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layoutEnviar->addWidget(lvArqAEnviar);

    auto* meio = new QHBoxLayout;
    meio->setContentsMargins(10, 10, 10, 0);
    // The two lists share the width evenly.
    grupoDisp->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grupoEnviar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // With Ignored the groups' size hints do not count, so the equal stretches of 1 decide the
    // widths and the longer contents of the left group cannot tip the split.
    meio->addWidget(grupoDisp, 1);
    meio->addLayout(botoes);
    meio->addWidget(grupoEnviar, 1);
    layout->addLayout(meio, 1);

    auto* barra = new quarvo::BarraDeBotoes(this);
    actConfigurar = new QAction(QStringLiteral("&Configurar"), this);
    actEnviar = new QAction(QStringLiteral("&Enviar"), this);
    actFechar = new QAction(QStringLiteral("&Fechar"), this);
    barra->addActions({actConfigurar, actEnviar, actFechar});
    layout->addWidget(barra);

    connect(btFiltrar, &QToolButton::clicked, this, &TfEnviaColetas::filtrar);
    // Shows the code in the same form that filtrar searches for. setText does not emit
    // editingFinished, so this does not call itself again.
    connect(edColetor, &QLineEdit::editingFinished, this, [this] { edColetor->setText(codigoComZeros(edColetor->text())); });
    connect(btAdicionar, &QToolButton::clicked, this, [this] { adicionar(caminhosSelecionados(lvArqDisp)); });
    connect(btAdicionarTodos, &QToolButton::clicked, this, [this] { adicionar(todosOsCaminhos(lvArqDisp)); });
    connect(btRemover, &QToolButton::clicked, this, [this] { remover(caminhosSelecionados(lvArqAEnviar)); });
    connect(btRemoverTodos, &QToolButton::clicked, this, [this] { remover(todosOsCaminhos(lvArqAEnviar)); });
    connect(lvArqDisp, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* linha) { adicionar({caminhoDaLinha(linha)}); });
    // Removing rebuilds the list and deletes the activated row, so its path is copied out before
    // remover runs and linha is not used afterwards.
    connect(lvArqAEnviar, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* linha) { remover({caminhoDaLinha(linha)}); });
    connect(actConfigurar, &QAction::triggered, this, &TfEnviaColetas::configurar);
    connect(actEnviar, &QAction::triggered, this, &TfEnviaColetas::enviar);
    connect(actFechar, &QAction::triggered, this, &QDialog::reject);
    resize(1060, 540);
}

// Filters again at each showing, so the list reflects the folder as it is now. escolhidos_ is left
// alone.
void TfEnviaColetas::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    filtrar();
}

void TfEnviaColetas::filtrar()
{
    FiltroColetas filtro;
    // Converted here as well as in the field, since this also runs from showEvent, where no edit
    // has finished.
    filtro.coletor = codigoComZeros(edColetor->text());
    try {
        // An Erro from either date is shown to the user and ends the filtering before preencher,
        // so the list keeps its previous rows.
        filtro.inicio = edIni->data();
        filtro.fim = edFim->data();
    } catch (const quarvo::Erro& erro) {
        quarvo::informar(this, erro.mensagem());
        return;
    }
    preencher(lvArqDisp, coletasGuardadas(pastaPrograma_, filtro));
}

// A path enters once, in the order of choice: with A and B chosen, adding B and C gives A, B, C.
// The left list keeps its rows, so the same file can be picked again without effect.
void TfEnviaColetas::adicionar(const QStringList& caminhos)
{
    for (const QString& caminho : caminhos)
        if (!escolhidos_.contains(caminho))
            escolhidos_ << caminho;
    mostrarEscolhidos();
}

// Takes the paths out of the choice and leaves the files on disk. A path that was not chosen is
// ignored.
void TfEnviaColetas::remover(const QStringList& caminhos)
{
    for (const QString& caminho : caminhos)
        escolhidos_.removeAll(caminho);
    mostrarEscolhidos();
}

// The right list is rebuilt from the paths instead of having rows moved into it, so it cannot
// drift from what enviar will attach.
void TfEnviaColetas::mostrarEscolhidos()
{
    preencher(lvArqAEnviar, coletasDosCaminhos(escolhidos_));
}

void TfEnviaColetas::enviar()
{
    // Stops an empty choice before any message is built.
    if (escolhidos_.isEmpty()) {
        quarvo::informar(this, QStringLiteral("Selecione pelo menos um arquivo para enviar!"));
        return;
    }
    // The actions stay off during the send, so that neither a second send nor the settings window
    // can be started from them meanwhile.
    const QList<QAction*> acoes = {actConfigurar, actEnviar, actFechar};
    for (QAction* a : acoes)
        a->setEnabled(false);
    // The settings are read at each send, so a change made through configurar counts without
    // reopening the window. escolhidos_ is not cleared, and the same files can be sent again.
    quarvo::ThEnviaEmail envio(mensagemDasColetas(quarvo::lerMailDoCampo(ini_), escolhidos_), true);
    envio.enviar(this);
    for (QAction* a : acoes)
        a->setEnabled(true);
}

// The settings window works on the same ini_ that enviar reads, so nothing has to be handed back
// and the result of exec is not needed.
void TfEnviaColetas::configurar()
{
    quarvo::TfConfigEmail janela(ini_, TituloPrograma, this);
    janela.exec();
}

} // namespace fieldcol
