/*
 * Four dialogs ask for days and filters and turn them into a result. The daily and the occurrence
 * dialogs build a report definition and pass it to visualizar, which loads it and opens the
 * preview. The other two make a SelecaoResumo and hand it to the revisao hook of the context; one
 * of them first lists the collections of a period in a grid. Helpers shared by the dialogs build
 * the search requests, the date pair and the toolbar, and lerPeriodo has to succeed before the
 * days of a period are used.
 */
#include "quarvo/report/collection_report_windows.h"

#include "core/base/errors.h"
#include "core/report/collection_reports.h"
#include "core/review/summary_query.h"
#include "quarvo/app/context.h"
#include "quarvo/report/preview_window.h"
#include "quarvo/report/search_box.h"
#include "widgets/button_bar.h"
#include "widgets/date_field.h"
#include "widgets/grid_selection.h"
#include "widgets/messages.h"

#include <QAction>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>

namespace quarvo {

namespace {

// The position of a pair in colunas matters: the search boxes below name by that index the column
// they show and the one they keep. Headings are read as UTF-8 and may hold accents; table, columns
// and filter are read as Latin-1, where an accent would be garbled.
PedidoPesquisa pedido(const char* cabecalho, const char* tabela, std::initializer_list<std::pair<const char*, const char*>> colunas,
                      const char* filtro = "")
{
    PedidoPesquisa p;
    p.cabecalho = QString::fromUtf8(cabecalho);
    p.tabela = QString::fromLatin1(tabela);
    for (const auto& [campo, titulo] : colunas) {
        p.campos << QString::fromLatin1(campo);
        p.titulos << QString::fromUtf8(titulo);
    }
    p.filtroExtra = QString::fromLatin1(filtro);
    p.limitePadrao = QStringLiteral("100");
    return p;
}

PedidoPesquisa pedidoColetores()
{
    return pedido("Coletores", "tbcoletor", {{"descricao", "Descrição"}, {"idcoletor", "Nº do coletor"}});
}

// "Início" and "Fim" side by side in a group.
QGroupBox* periodo(QWidget* pai, const QString& titulo, CampoData*& inicio, CampoData*& fim, const QDate& primeiro, const QString& rotuloFim)
{
    // Creates both fields and hands them back through the references, so the caller's pointers are
    // set only after this call. The group owns them. The end day starts as today.
    auto* grupo = new QGroupBox(titulo, pai);
    auto* layout = new QHBoxLayout(grupo);
    inicio = new CampoData(primeiro, grupo);
    fim = new CampoData(QDate::currentDate(), grupo);
    layout->addWidget(new QLabel(QStringLiteral("Início"), grupo));
    layout->addWidget(inicio);
    layout->addSpacing(12);
    layout->addWidget(new QLabel(rotuloFim, grupo));
    layout->addWidget(fim);
    layout->addStretch();
    return grupo;
}

// The window's run button and its close button.
template <typename Janela> void botoes(Janela* janela, const QString& legenda, void (Janela::*executar)(), const QString& fechar)
{
    // The template parameter lets each dialog pass its own member function as the slot. The close
    // action comes from the window itself: here it gets its text and place and is led to reject.
    auto* acao = new QAction(legenda, janela);
    QObject::connect(acao, &QAction::triggered, janela, executar);
    janela->actCancelar()->setText(fechar);
    janela->barraDeFerramentas()->addAction(acao);
    janela->barraDeFerramentas()->addSeparator();
    janela->barraDeFerramentas()->addAction(janela->actCancelar());
    QObject::connect(janela->actCancelar(), &QAction::triggered, janela, &QDialog::reject);
}

// Loads a report and shows its preview; a failure is said and nothing shows.
void visualizar(Contexto& contexto, QWidget* pai, const DefinicaoRelatorio& definicao)
{
    // The optional carries the report out of the try block, so only errors from loading are caught
    // here. exec returns when the preview closes, so the local window lives as long as it is
    // shown.
    std::optional<Relatorio> relatorio;
    try {
        relatorio.emplace(carregarRelatorio(contexto.conexao, definicao, contexto.sessao.VersaoPrograma));
    } catch (const Erro& erro) {
        mostrarErro(pai, QStringLiteral("Não foi possível abrir o relatório."), erro);
        return;
    }
    TfVisualizaRelatorio previa(contexto, std::move(*relatorio), pai);
    previa.exec();
}

// Reads both days; a day that is not a date is said and focused.
bool lerPeriodo(QWidget* pai, CampoData* inicio, CampoData* fim, QDate& de, QDate& ate)
{
    // Each field is paired with the address of the day it fills. The start is read first, so with
    // two bad days the start gets the message and the focus. After false neither result may be
    // used: de can already hold a new value while ate does not.
    for (auto [campo, dia] : {std::pair{inicio, &de}, {fim, &ate}}) {
        try {
            *dia = campo->data();
        } catch (const Erro& erro) {
            mostrarErro(pai, erro.mensagem());
            campo->setFocus();
            return false;
        }
    }
    return true;
}

} // namespace

TfRelColetasdodia::TfRelColetasdodia(Contexto& contexto, QWidget* pai) : T_FPai(contexto.sessao, pai), contexto_(contexto)
{
    setObjectName(QStringLiteral("TfRelColetasdodia"));
    definirTitulo(QStringLiteral("Coletas do dia"));
    auto* grupo = new QGroupBox(QStringLiteral("Dia para o relatório"), this);
    auto* layout = new QHBoxLayout(grupo);
    edDia = new CampoData(QDate::currentDate(), grupo);
    layout->addWidget(edDia);
    layout->addStretch();
    conteudo()->addWidget(grupo);
    conteudo()->addStretch();
    botoes(this, QStringLiteral("&Relatório"), &TfRelColetasdodia::Relatorio, QStringLiteral("&Fechar"));
    fixarTamanho(QSize(640, 180));
}

void TfRelColetasdodia::Relatorio()
{
    // A text that is no date throws, so the dialog stays open with the field focused and no report
    // is loaded.
    QDate dia;
    try {
        dia = edDia->data();
    } catch (const Erro& erro) {
        mostrarErro(this, erro.mensagem());
        edDia->setFocus();
        return;
    }
    visualizar(contexto_, this, definicaoColetasDoDia(contexto_.conexao.dialeto(), contexto_.sessao.IdUnidade, dia));
}

TfRelColetasRealizadas::TfRelColetasRealizadas(Contexto& contexto, QWidget* pai) : T_FPai(contexto.sessao, pai), contexto_(contexto)
{
    setObjectName(QStringLiteral("TfRelColetasRealizadas"));
    definirTitulo(QStringLiteral("Coletas realizadas"));
    auto* filtro = new QGroupBox(QStringLiteral("Filtro"), this);
    auto* layoutFiltro = new QHBoxLayout(filtro);
    // The period opens on yesterday and today: on 10 May the boxes read 9 May and 10 May.
    layoutFiltro->addWidget(periodo(filtro, QStringLiteral("Período"), edInicio, edFim, QDate::currentDate().addDays(-1), QStringLiteral("fim")));
    auto* grupoColetor = new QGroupBox(QStringLiteral("Coletor"), filtro);
    auto* layoutColetor = new QHBoxLayout(grupoColetor);
    edColetor = new CaixaPesquisa(contexto_, pedidoColetores(), 0, 1, grupoColetor);
    layoutColetor->addWidget(edColetor);
    layoutFiltro->addWidget(grupoColetor, 1);
    conteudo()->addWidget(filtro);

    auto* coletas = new QGroupBox(QStringLiteral("Coletas"), this);
    auto* layoutColetas = new QVBoxLayout(coletas);
    grade = new QTableWidget(0, 4, coletas);
    grade->setHorizontalHeaderLabels({QStringLiteral("Data/Hora da coleta"), QStringLiteral("Nº coletor"), QStringLiteral("Descrição do coletor"),
                                      QStringLiteral("Registros coletados")});
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->verticalHeader()->hide();
    // Tab then leaves the grid for the next field instead of walking through the cells.
    grade->setTabKeyNavigation(false);
    grade->horizontalHeader()->setStretchLastSection(true);
    grade->setColumnWidth(0, 150);
    grade->setColumnWidth(2, 260);
    selecaoMarinho(grade);
    layoutColetas->addWidget(grade);
    conteudo()->addWidget(coletas, 1);
    connect(grade, &QTableWidget::cellDoubleClicked, this, [this](int linha) { AbrirColeta(linha); });

    botoes(this, QStringLiteral("&Visualizar"), &TfRelColetasRealizadas::Visualizar, QStringLiteral("&Fechar"));
    resize(760, 520);
    lembrarTamanho(contexto_.ini);
    // The first search runs at once, so the window opens with its result. It uses the date fields,
    // the collector box and the grid, and must come after all of them exist.
    Visualizar();
}

void TfRelColetasRealizadas::Visualizar()
{
    QDate de, ate;
    if (!lerPeriodo(this, edInicio, edFim, de, ate))
        return;
    try {
        // The assignment happens only if the query succeeds. After an error coletas_ and the grid
        // both keep the former result and still match row by row.
        coletas_ = coletasRealizadas(contexto_.conexao, contexto_.sessao, de, ate, edColetor->valor().toInt());
    } catch (const Erro& erro) {
        mostrarErro(this, QStringLiteral("Não foi possível ler as coletas."), erro);
        return;
    }
    // Changing the row count drops surplus rows, and setItem replaces and deletes the former cell,
    // so no clearing is needed. Row i must show coletas_[i], because AbrirColeta uses the row as
    // index; sorting the grid would break that.
    grade->setRowCount(int(coletas_.size()));
    for (int i = 0; i < coletas_.size(); ++i) {
        const ColetaRealizada& c = coletas_[i];
        const QStringList textos = {c.datahoracoleta.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                                    c.idcoletor > 0 ? QString::number(c.idcoletor) : QString(), c.descricao, QString::number(c.total)};
        for (int coluna = 0; coluna < 4; ++coluna) {
            auto* item = new QTableWidgetItem(textos[coluna]);
            // Record numbers count from 1: the odd ones are light blue.
            item->setBackground(i % 2 == 0 ? QColor(183, 219, 255) : QColor(Qt::white));
            if (coluna == 1 || coluna == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grade->setItem(i, coluna, item);
        }
    }
}

void TfRelColetasRealizadas::AbrirColeta(int linha)
{
    // The row is checked against the list before use, and a collection without a valid time can't
    // be opened, since that time is all the selection gets to identify it.
    if (linha < 0 || linha >= coletas_.size() || !coletas_[linha].datahoracoleta.isValid())
        return;
    if (contexto_.aberturas.revisao)
        contexto_.aberturas.revisao(this, SelecaoResumo::daColeta(coletas_[linha].datahoracoleta), {}, {});
}

TfRelColetasPeriodo::TfRelColetasPeriodo(Contexto& contexto, QWidget* pai) : T_FPai(contexto.sessao, pai), contexto_(contexto)
{
    setObjectName(QStringLiteral("TfRelColetasPeriodo"));
    definirTitulo(QStringLiteral("Coletas por período"));
    conteudo()->addWidget(periodo(this, QStringLiteral("Período do relatório"), edInicio, edFim, QDate::currentDate(), QStringLiteral("Fim")));

    // Two later requests are copies: motoristas adds a filter on tipo to apontadores, and cargas
    // changes only the heading of veiculos, so it searches the same rows.
    const PedidoPesquisa apontadores = pedido("Apontadores", "tbapontador", {{"idapontador", "Identificador"}, {"nome", "Nome"}, {"tipo", "Tipo"}});
    PedidoPesquisa motoristas = apontadores;
    motoristas.filtroExtra = QStringLiteral("((tipo='MOTORISTA') or (tipo = 'OPERADOR'))");
    const PedidoPesquisa veiculos =
        pedido("Veículos", "tbveiculo", {{"nomeveiculo", "Nome do Veículo"}, {"idveiculo", "Identificador"}, {"codigo", "Código manual"}});
    PedidoPesquisa cargas = veiculos;
    cargas.cabecalho = QStringLiteral("Equipamentos de carga");
    // The two numbers are positions in the request's columns: shown first, kept second. For
    // "Apontador" 1 and 0 show nome and keep idapontador; for "Coletor" 0 and 1 show descricao and
    // keep idcoletor. The order of the rows is a contract with Relatorio, which reads filtros by
    // number, so a row moved here must be moved there as well.
    const struct {
        const char* grupo;
        PedidoPesquisa pedido;
        int mostrado, guardado;
    } definicoes[12] = {
        {"Coletor", pedidoColetores(), 0, 1},
        {"Apontador", apontadores, 1, 0},
        {"Motorista/operador", motoristas, 1, 0},
        {"Operação", pedido("Operações", "tboperacao", {{"idoperacao", "Código operação"}, {"descricao", "Descrição"}}), 1, 0},
        {"Veículo", veiculos, 0, 1},
        {"Equipamento de carga", cargas, 0, 1},
        {"Objeto de custo",
         pedido("Objetos de custo", "tbdiagrama", {{"codarg", "Código"}, {"codkelv", "Código relógio"}, {"descricao", "Descrição"}}), 2, 0},
        {"Local", pedido("Locais de operação", "tblocaloperacao", {{"idlocal", "Código local"}, {"nomelocal", "Descrição"}}), 1, 0},
        {"Tipo de abastecimento", pedido("Tipos de abastecimento", "tbtipoabastece", {{"descricao", "Descrição"}, {"idabastece", "Código"}}), 0, 1},
        {"Compartimento", pedido("Compartimentos", "tbcompartimento", {{"nomecompartimento", "Descrição"}, {"idcompartimento", "Código"}}), 0, 1},
        {"Tipo de material", pedido("Tipos de materiais", "tbtipomaterial", {{"idtipomaterial", "Código material"}, {"descricao", "Descrição"}}), 1,
         0},
        {"Tipo de mapeamento", pedido("Mapas", "tbmapa", {{"descricao", "Descrição"}, {"idmapa", "Nº do Mapa"}}), 0, 1},
    };
    auto* grelha = new QGridLayout;
    for (int i = 0; i < 12; ++i) {
        auto* grupo = new QGroupBox(QString::fromUtf8(definicoes[i].grupo), this);
        auto* layout = new QHBoxLayout(grupo);
        filtros[std::size_t(i)] = new CaixaPesquisa(contexto_, definicoes[i].pedido, definicoes[i].mostrado, definicoes[i].guardado, grupo);
        layout->addWidget(filtros[std::size_t(i)]);
        // Three boxes a row: index 7, "Local", falls in row 2 and column 1, both counted from 0.
        grelha->addWidget(grupo, i / 3, i % 3);
    }
    conteudo()->addLayout(grelha);

    auto* grupoOpcoes = new QGroupBox(QStringLiteral("Opções de exibição"), this);
    auto* layoutOpcoes = new QHBoxLayout(grupoOpcoes);
    opcoes = new QButtonGroup(this);
    // The position in this list becomes the button's id, and Relatorio casts that id to
    // OpcaoExibicao, so the texts must keep the order of that type's values.
    const char* const textos[] = {"A exportar", "Exportações reprovadas", "Registros ignorados", "Todos"};
    for (int i = 0; i < 4; ++i) {
        auto* opcao = new QRadioButton(QString::fromUtf8(textos[i]), grupoOpcoes);
        opcoes->addButton(opcao, i);
        layoutOpcoes->addWidget(opcao);
    }
    // With one option checked from the start in an exclusive group, checkedId never gives -1.
    opcoes->button(0)->setChecked(true);
    layoutOpcoes->addStretch();
    conteudo()->addWidget(grupoOpcoes);

    botoes(this, QStringLiteral("&Relatório"), &TfRelColetasPeriodo::Relatorio, QStringLiteral("&Cancelar"));
    fixarTamanho(QSize(820, 470));
}

void TfRelColetasPeriodo::Relatorio()
{
    QDate de, ate;
    if (!lerPeriodo(this, edInicio, edFim, de, ate))
        return;
    // Codes kept as numbers go through toInt, where an empty value becomes 0; for text codes it
    // becomes an empty string. The helper chosen must suit the type of the field in
    // FiltrosPeriodo.
    const auto numero = [this](int i) { return filtros[std::size_t(i)]->valor().toInt(); };
    const auto texto = [this](int i) { return filtros[std::size_t(i)]->valor().toString().trimmed(); };
    FiltrosPeriodo f;
    f.idcoletor = numero(0);
    f.idapontador = texto(1);
    f.idmotorista = texto(2);
    f.idoperacao = numero(3);
    f.idveiculo = texto(4);
    f.idveiculocarga = texto(5);
    f.codarg = texto(6);
    f.idlocal = numero(7);
    f.idtipoabastece = numero(8);
    f.idcompartimento = numero(9);
    f.idtipomaterial = numero(10);
    f.idmapa = numero(11);
    // The days passed to the hook are taken from the selection, not from de and ate, so both
    // arguments agree.
    const SelecaoResumo selecao = SelecaoResumo::doPeriodo(de, ate, OpcaoExibicao(opcoes->checkedId()), f);
    if (contexto_.aberturas.revisao)
        contexto_.aberturas.revisao(this, selecao, selecao.primeiroDia, selecao.diaFinal);
}

TfRelOcorrencia::TfRelOcorrencia(Contexto& contexto, QWidget* pai) : T_FPai(contexto.sessao, pai), contexto_(contexto)
{
    setObjectName(QStringLiteral("TfRelOcorrencia"));
    definirTitulo(QStringLiteral("Mapeamentos de ocorrências"));
    auto* grupo = new QGroupBox(QStringLiteral("Ocorrência"), this);
    auto* layout = new QHBoxLayout(grupo);
    edOcorrencia =
        new CaixaPesquisa(contexto_, pedido("Ocorrências", "tbocorrencia", {{"idocorrencia", "Código"}, {"descricao", "Descrição"}}), 1, 0, grupo);
    layout->addWidget(edOcorrencia);
    conteudo()->addWidget(grupo);
    conteudo()->addWidget(periodo(this, QStringLiteral("Período"), edInicio, edFim, QDate::currentDate(), QStringLiteral("Fim")));
    conteudo()->addStretch();
    botoes(this, QStringLiteral("&Relatório"), &TfRelOcorrencia::Relatorio, QStringLiteral("&Fechar"));
    fixarTamanho(QSize(640, 250));
}

void TfRelOcorrencia::Relatorio()
{
    // The occurrence is mandatory and is checked before the days. Without this test an empty box
    // would become code 0 in toInt and the report would be loaded for it.
    if (edOcorrencia->valor().isNull() || edOcorrencia->valor().toString().isEmpty()) {
        informar(this, MensagemSemOcorrencia);
        return;
    }
    QDate de, ate;
    if (!lerPeriodo(this, edInicio, edFim, de, ate))
        return;
    visualizar(contexto_, this, definicaoRespostasOcorrencia(contexto_.conexao.dialeto(), edOcorrencia->valor().toInt(), de, ate));
}

} // namespace quarvo
