/*
 * Lets the user prepare rows for SAP, choose among them and export them. Button2Click fills
 * linhas_ from a period or a fixed set of records, the tree shows it with item i standing for
 * linhas_[i], and btExportaClick exports from that same container and shows the statuses it then
 * holds. Check marks flow both ways between tree and linhas_, with preenchendo_ muting the handler
 * while code writes to the tree. ocupado_ marks preparation and export, during which closing, row
 * editing and bulk selection are refused.
 */
#include "quarvo/sapexport/export_window.h"

#include "core/base/errors.h"
#include "core/base/text/dates.h"
#include "core/db/connection.h"
#include "quarvo/app/background_run.h"
#include "quarvo/app/context.h"
#include "widgets/messages.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quarvo {

namespace {

// The six pictures of the list: a letter per type, green when ready, red
// when failed.
QIcon icone(int indice)
{
    // Indexes 0 to 2 are green and higher ones red, while the remainder by 3 picks the letter: 1
    // draws a green H and 4 a red H. The index must not be negative.
    static const char* const letras[] = {"A", "H", "P"};
    QPixmap imagem(16, 16);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(indice < 3 ? QColor(0, 140, 60) : QColor(200, 30, 30));
    p.drawRoundedRect(0, 0, 16, 16, 3, 3);
    p.setPen(Qt::white);
    QFont fonte = p.font();
    fonte.setBold(true);
    fonte.setPixelSize(11);
    p.setFont(fonte);
    p.drawText(imagem.rect(), Qt::AlignCenter, QString::fromLatin1(letras[indice % 3]));
    return QIcon(imagem);
}

} // namespace

TfExportaSAP::TfExportaSAP(Contexto& contexto, QWidget* pai) : T_FPai(contexto.sessao, pai), contexto_(contexto)
{
    montar();
}

TfExportaSAP::TfExportaSAP(Contexto& contexto, const QList<int>& registros, const QDate& primeiroDia, const QDate& ultimoDia, QWidget* pai)
    : T_FPai(contexto.sessao, pai), contexto_(contexto), registros_(registros)
{
    // The date fields exist only after montar. Here they are for display and stay disabled,
    // because Button2Click passes registros_ and does not read them.
    montar();
    edInicio->setText(primeiroDia.toString(QStringLiteral("dd/MM/yyyy")));
    edFim->setText(ultimoDia.toString(QStringLiteral("dd/MM/yyyy")));
    edInicio->setEnabled(false);
    edFim->setEnabled(false);
}

void TfExportaSAP::montar()
{
    // When the context offers no correction, editarRegistro stays unset and activating a failed
    // row does nothing.
    if (contexto_.aberturas.correcao)
        editarRegistro = [this](int idcoleta) { return contexto_.aberturas.correcao(this, idcoleta, false); };
    definirTitulo(QStringLiteral("Exportar dados para SAP"));
    auto* grupo = new QGroupBox(QStringLiteral("Data da coleta para exportação"), this);
    auto* datas = new QHBoxLayout(grupo);
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // Each pair carries the address of a member pointer, so the loop creates the field and stores
    // it in edInicio or edFim. Both start at today's date.
    for (auto [legenda, campo] : {std::pair{"Início", &edInicio}, {"Fim", &edFim}}) {
        *campo = new QLineEdit(hoje, grupo);
        (*campo)->setInputMask(QStringLiteral("99/99/9999"));
        (*campo)->setMaximumWidth(110);
        datas->addWidget(new QLabel(QString::fromUtf8(legenda), grupo));
        datas->addWidget(*campo);
    }
    datas->addStretch();
    Button2 = new QPushButton(QStringLiteral("Preparar"), this);
    btExporta = new QPushButton(QStringLiteral("Exportar"), this);
    btExporta->setEnabled(false);
    // In a dialog, Enter could otherwise click one of these buttons, for instance while a date is
    // being typed.
    for (QPushButton* b : {Button2, btExporta})
        b->setAutoDefault(false);
    auto* linha = new QHBoxLayout;
    linha->addWidget(grupo, 1);
    linha->addWidget(Button2);
    linha->addWidget(btExporta);
    conteudo()->addLayout(linha);

    conteudo()->addWidget(new QLabel(QStringLiteral("Resumo da exportação"), this));
    ListView1 = new QTreeWidget(this);
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels(
        {QStringLiteral("ID da Coleta"), QStringLiteral("Tipo de exportação"), QStringLiteral("Data"), QStringLiteral("Status")});
    ListView1->header()->resizeSection(0, 110);
    ListView1->header()->resizeSection(1, 130);
    ListView1->header()->resizeSection(2, 90);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    conteudo()->addWidget(ListView1, 1);
    progresso = new QProgressBar(this);
    conteudo()->addWidget(progresso);
    resize(780, 500);
    lembrarTamanho(contexto_.ini);

    connect(Button2, &QPushButton::clicked, this, &TfExportaSAP::Button2Click);
    connect(btExporta, &QPushButton::clicked, this, &TfExportaSAP::btExportaClick);
    connect(ListView1, &QTreeWidget::itemActivated, this, &TfExportaSAP::ListView1DblClick); // Enter or a double click
    connect(ListView1, &QTreeWidget::customContextMenuRequested, this, &TfExportaSAP::mostrarMenu);
    // itemChanged also fires for changes made by code, so the flag lets only the user's own ticks
    // through. The item's position is used directly as the index into linhas_.
    connect(ListView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (preenchendo_)
            return;
        linhas_[ListView1->indexOfTopLevelItem(item)].marcada = item->checkState(0) == Qt::Checked;
        atualizarExportar();
    });
    connect(ListView1, &QTreeWidget::itemClicked, this, &TfExportaSAP::atualizarExportar);

    // A failed read is reported but the window still opens; permissoes_ then keeps its initial
    // value, and that is what preparation receives.
    try {
        permissoes_ = lerPermissoesExportacao(contexto_.conexao, contexto_.sessao);
    } catch (const Erro& erro) {
        mostrarErro(this, QStringLiteral("Não foi possível ler as permissões de exportação do usuário."), erro);
    }
}

void TfExportaSAP::Button2Click()
{
    SelecaoExportacao selecao;
    if (registros_) {
        selecao.registros = registros_;
    } else {
        // An unreadable date returns before anything is touched, so the rows of an earlier
        // preparation remain listed and usable.
        try {
            selecao.inicio = TextoParaData(edInicio->text());
            selecao.fim = TextoParaData(edFim->text());
        } catch (const Erro& erro) {
            mostrarErro(this, erro.mensagem());
            return;
        }
    }
    preparando_ = ocupado_ = true;
    btExporta->setEnabled(false);
    Button2->setEnabled(false);
    // The old rows go before the work starts, so a failed preparation cannot leave them on screen
    // ready to export.
    linhas_.clear();
    preencherLista();
    Preparacao preparacao;
    {
        ProgressoNaBarra barra(progresso, QStringLiteral("Preparando..."));
        try {
            // The lambda writes to locals by reference, so the call has to finish the work before
            // it returns.
            executarForaDaTela(contexto_.conexao, [&](Conexao& conexao) {
                preparacao = PrepararExportacao(conexao, contexto_.sessao, permissoes_, selecao, barra.acompanhamento());
            });
        } catch (const Erro& erro) {
            // An exception discards any partial result and leaves an empty list with just the
            // error text. An erro filled in by the preparation itself keeps its rows, which are
            // still listed.
            preparacao = {};
            preparacao.erro = erro.mensagem();
        }
        barra.concluir();
    }
    linhas_ = preparacao.linhas;
    preencherLista();
    if (preparacao.erro.isEmpty())
        informar(this, preparacao.mensagem());
    else
        mostrarConfirmacao(this, preparacao.erro);
    // The flags fall only after the message is dismissed, so the window cannot close beneath it.
    // They must be cleared before atualizarExportar, which reads both.
    preparando_ = ocupado_ = false;
    Button2->setEnabled(true);
    atualizarExportar();
}

void TfExportaSAP::btExportaClick()
{
    // The list and both buttons stay still while the rows are written.
    ocupado_ = true;
    Button2->setEnabled(false);
    btExporta->setEnabled(false);
    ListView1->setEnabled(false);
    ResultadoExportacao resultado;
    {
        ProgressoNaBarra barra(progresso, QStringLiteral("Exportando..."));
        try {
            executarForaDaTela(contexto_.conexao,
                               [&](Conexao& conexao) { resultado = ExportarParaSap(conexao, contexto_.sessao, linhas_, barra.acompanhamento()); });
        } catch (const Erro& erro) {
            // An exception becomes an ordinary outcome, so the steps below that re-enable the
            // window run in this case too.
            resultado.desfecho = ResultadoExportacao::Interrompida;
            resultado.mensagem = erro.mensagem();
        }
        barra.concluir();
    }
    // Runs after an interruption as well, showing whatever statuses and marks linhas_ holds by
    // then.
    atualizarLinhas();
    ListView1->setEnabled(true);
    Button2->setEnabled(true);
    ocupado_ = false;
    atualizarExportar();
    switch (resultado.desfecho) {
    case ResultadoExportacao::Concluida:
        informar(this, resultado.mensagem);
        break;
    case ResultadoExportacao::ComFalhas:
        alertar(this, resultado.mensagem);
        break;
    case ResultadoExportacao::Interrompida:
        mostrarConfirmacao(this, resultado.mensagem);
        break;
    }
}

void TfExportaSAP::ListView1DblClick()
{
    QTreeWidgetItem* item = ListView1->currentItem();
    if (!item || ocupado_)
        return;
    const LinhaExportacao& linha = linhas_[ListView1->indexOfTopLevelItem(item)];
    // Only failed rows open the editor. A confirmed edit prepares the whole selection again, which
    // clears linhas_; the reference linha must not be used after that call.
    if (!linha.comFalha() || !editarRegistro)
        return;
    if (editarRegistro(linha.idcoleta))
        Button2Click();
}

void TfExportaSAP::preencherLista()
{
    // Setting the check state would otherwise run the itemChanged handler while the tree is still
    // being built. Items are appended in the order of linhas_, and the shared index depends on the
    // tree not being sorted or filtered.
    preenchendo_ = true;
    ListView1->clear();
    for (const LinhaExportacao& l : std::as_const(linhas_)) {
        auto* item = new QTreeWidgetItem(
            ListView1, {QString::number(l.idcoleta), nomeTipoExportacao(l.tipo), l.data.toString(QStringLiteral("dd/MM/yyyy")), l.status});
        item->setIcon(0, icone(l.icone));
        item->setData(0, Qt::UserRole, l.icone);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, l.marcada ? Qt::Checked : Qt::Unchecked);
    }
    preenchendo_ = false;
}

void TfExportaSAP::atualizarLinhas()
{
    preenchendo_ = true;
    // Rewrites the status and check mark in place instead of rebuilding, so the current row and
    // scroll position survive. linhas_ must still have one entry per item.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        ListView1->topLevelItem(i)->setText(3, linhas_[i].status);
        ListView1->topLevelItem(i)->setCheckState(0, linhas_[i].marcada ? Qt::Checked : Qt::Unchecked);
    }
    preenchendo_ = false;
}

void TfExportaSAP::atualizarExportar()
{
    btExporta->setEnabled(!ocupado_ && exportacaoPermitida(linhas_, preparando_));
}

void TfExportaSAP::selecionar(ComandoSelecao comando, std::optional<TipoExportacao> tipo)
{
    if (ocupado_)
        return;
    // The change is made in linhas_ first and then copied to the tree, whose handler is muted
    // meanwhile; the export button is therefore refreshed explicitly.
    aplicarSelecao(linhas_, comando, tipo);
    atualizarLinhas();
    atualizarExportar();
}

void TfExportaSAP::mostrarMenu(const QPoint& onde)
{
    QMenu menu(this);
    // tipo is captured by value because the actions run after this lambda has returned. The menu's
    // own three entries carry no type, and each submenu repeats them for one type.
    auto comandos = [this](QMenu* destino, std::optional<TipoExportacao> tipo) {
        destino->addAction(QStringLiteral("Selecionar todos"), this, [this, tipo] { selecionar(ComandoSelecao::SelecionarTodos, tipo); });
        destino->addAction(QStringLiteral("Desmarcar todos"), this, [this, tipo] { selecionar(ComandoSelecao::DesmarcarTodos, tipo); });
        destino->addAction(QStringLiteral("Inverter seleção"), this, [this, tipo] { selecionar(ComandoSelecao::InverterSelecao, tipo); });
    };
    comandos(&menu, std::nullopt);
    for (const TipoExportacao tipo : {TipoExportacao::Producao, TipoExportacao::Abastecimento, TipoExportacao::HoraMecanica})
        comandos(menu.addMenu(nomeTipoExportacao(tipo)), tipo);
    // exec blocks until the menu closes, so the local menu outlives its actions. The requested
    // position is relative to the viewport, not to the tree's frame.
    menu.exec(ListView1->viewport()->mapToGlobal(onde));
}

void TfExportaSAP::closeEvent(QCloseEvent* evento)
{
    // Preparation and export let the window's events run: closing it then
    // would pull the window from under them.
    if (ocupado_)
        evento->ignore();
    else
        T_FPai::closeEvent(evento);
}

void TfExportaSAP::reject()
{
    // Escape reaches reject without passing through closeEvent, so the busy check is needed here
    // too.
    if (!ocupado_)
        T_FPai::reject();
}

void exportarDaRevisao(Contexto& contexto, QWidget* pai, const QList<std::pair<int, QDateTime>>& registros)
{
    // Reading the first and last entries below needs a non-empty list.
    if (registros.isEmpty()) {
        informar(pai, MensagemSemDados);
        return;
    }
    QList<int> ids;
    for (const auto& r : registros)
        ids.append(r.first);
    // The displayed period is taken from the ends of the list as given, not from a search for the
    // earliest and latest dates, so it matches the records only when they arrive in time order.
    TfExportaSAP janela(contexto, ids, registros.first().second.date(), registros.last().second.date(), pai);
    janela.exec();
}

} // namespace quarvo
