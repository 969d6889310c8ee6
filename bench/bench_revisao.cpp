// The review screen on a season of records: 200,000 records over 60 days,
// the screen opened on 30 days (about 100,000 records), scrolled to the end,
// filtered by vehicle, exported to a spreadsheet and printed (first page).
// Needs the private server: eval "$(scripts/db-start | sed 's/^/export /')"
#include "bench/private_server.h"
#include "tests/core/sap_export_fixture.h"

#include "core/report/collection_reports.h"
#include "core/review/summary_list.h"
#include "core/review/summary_query.h"
#include "core/spreadsheet/spreadsheet.h"
#include "quarvo/review/summary_model.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include <cstdio>

using namespace quarvo;

namespace {

constexpr int Registros = 200000;
constexpr int Veiculos = 500;
constexpr int Dias = 60;

// Finds the line of the process status that starts with chave and returns its number in kB:
// "VmRSS:   51200 kB" gives 51200. The key includes the colon, and -1 means that the file or the
// line was not found.
long memoriaKb(const char* chave)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith(chave))
            return linha.mid(int(qstrlen(chave))).trimmed().split(' ').first().toLong();
    return -1;
}

// What the review shows beyond the SAP export's records: names of people,
// types from the maps, findings of a check and staging rows, one of them
// rejected.
void completar(Conexao& c)
{
    // The order matters: tipocoleta is taken from the maps before the staging inserts select on
    // it. An approved FT record gets one staging row with status S, and those whose idcoleta
    // divides by 3 get a second one with status E.
    executarTodos(
        c,
        {
            "insert into tbapontador (idapontador, nome, tipo, idunidade) values ('A1', 'ANA', 'APONTADOR', 1), ('M1', 'MARIO', 'MOTORISTA', 1)",
            "update tbcoleta set idapontador = 'A1', idmotorista = 'M1'",
            "update tbcoleta c join tbmapa m on m.idmapa = c.idmapa set c.tipocoleta = m.tipomapa",
            "insert into tbconsistencia (idcoleta, consistencia) select idcoleta, 'Achado de teste' from tbcoleta where consistenciaok = 'N'",
            "insert into tbhproducao (idequipamento, dtapontamento, diagrama, statusaprovado, statusSap, usuario, idapontamento) "
            "select idveiculo, datahora, 'D', 'S', 'S', 'B', idcoleta from tbcoleta where aprovado = 'S' and tipocoleta = 'FT'",
            "insert into tbhproducao (idequipamento, dtapontamento, diagrama, statusaprovado, statusSap, usuario, idapontamento) "
            "select idveiculo, datahora, 'D', 'S', 'E', 'B', idcoleta from tbcoleta where aprovado = 'S' and tipocoleta = 'FT' and idcoleta % 3 = 0",
        });
    c.commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform on construction; without a display
    // the screen is then drawn in memory.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!servidorPrivado())
        return 2;
    // completar works on the records gerarExportacao has just inserted, so the two cannot change
    // places.
    BancoDeBench banco(QStringLiteral("bench_revisao"), [](Conexao& c) {
        referencia::gerarExportacao(c, 7, Registros, Veiculos, Dias);
        completar(c);
    });
    Conexao& c = banco.conexao;
    const QDate primeiro(2026, 3, 1);
    // Taken after the data is generated, so that the difference computed below leaves out what the
    // generator already occupied.
    const long memoriaAntes = memoriaKb("VmRSS:");

    QElapsedTimer t;
    t.start();
    ModeloResumo modelo;
    modelo.definirColunas(colunasPadraoGradeSimples());
    // No view is attached yet: the opening figure covers the query, the reading and the model, but
    // no drawing.
    modelo.definirLista(lerResumo(c, montarConsultaResumo(SelecaoResumo::filtrada(primeiro, primeiro.addDays(30), {}), c.dialeto(), 1)));
    const double segundosAbrir = t.elapsed() / 1000.0;
    const long memoriaLista = memoriaKb("VmRSS:") - memoriaAntes;
    const int linhas = modelo.rowCount();

    QTableView grade;
    grade.setModel(&modelo);
    // The view does not take ownership of a delegate; the parent passed here is what deletes it.
    grade.setItemDelegate(new DelegadoQuebraLinha(&grade));
    grade.verticalHeader()->setDefaultSectionSize(34);
    grade.resize(1200, 500);
    grade.show();
    // Lets the view finish showing and laying itself out first, so that the scroll figure does not
    // include it.
    QApplication::processEvents();
    t.start();
    grade.scrollToBottom();
    QImage tela(grade.size(), QImage::Format_RGB32);
    // Draws into the image immediately. Scrolling alone would only schedule a repaint, and the
    // rows at the end would go unmeasured.
    grade.render(&tela);
    const double segundosRolar = t.elapsed() / 1000.0;

    // One record corrected in the middle of the list, read back as the
    // screen does after its save, against reading the whole list again.
    const SelecaoResumo trintaDias = SelecaoResumo::filtrada(primeiro, primeiro.addDays(30), {});
    // The middle row: with 100,000 rows, row 50,000. The id has to be taken from the list because
    // the query decides the order.
    const int corrigido = modelo.lista().idcoleta(linhas / 2);
    // The change goes to the database behind the model's back and is committed before the clock
    // starts, so the next figure measures reading back and not saving.
    c.executar(QStringLiteral("update tbcoleta set quantidade = '123', aprovado = 'N' where idcoleta = :id"), {{QStringLiteral("id"), corrigido}});
    c.commit();
    t.start();
    // Keeps the period of the whole list and adds the one record, so the row read back comes
    // through the same query building as the others.
    SelecaoResumo soOCorrigido = trintaDias;
    soOCorrigido.registroCorrigido = corrigido;
    modelo.atualizar(corrigido, lerResumo(c, montarConsultaResumo(soOCorrigido, c.dialeto(), 1)));
    // Work the view has queued for the change runs here, inside the measured time; the full
    // reading below does the same, which keeps the two comparable.
    QApplication::processEvents();
    const double segundosCorrecao = t.elapsed() / 1000.0;
    t.start();
    // Unlike the opening, this replaces the list while the view is attached, so the two figures
    // need not agree.
    modelo.definirLista(lerResumo(c, montarConsultaResumo(trintaDias, c.dialeto(), 1)));
    QApplication::processEvents();
    const double segundosReler = t.elapsed() / 1000.0;

    FiltrosRevisao filtros;
    // Only the vehicle dimension gets values; the others stay as the default filters have them, as
    // in the unfiltered list.
    filtros[int(DimensaoFiltro::Veiculo)] = {QStringLiteral("V1"), QStringLiteral("V2"), QStringLiteral("V3")};
    t.start();
    // Kept apart from the model, which still holds the whole period: the spreadsheet and the
    // printed list below are made from that, not from these three vehicles.
    const ListaResumo filtrada = lerResumo(c, montarConsultaResumo(SelecaoResumo::filtrada(primeiro, primeiro.addDays(30), filtros), c.dialeto(), 1));
    const double segundosFiltro = t.elapsed() / 1000.0;

    const QString planilha = banco.pasta.filePath(QStringLiteral("coletas.xlsx"));
    t.start();
    gravarPlanilhaColetas(modelo.lista(), planilha);
    const double segundosPlanilha = t.elapsed() / 1000.0;

    t.start();
    // The report is built from the whole list inside the measured time, although only its first
    // page is drawn.
    const Relatorio impresso = relatorioListaColetas(modelo.lista(), QStringLiteral("bench"));
    QImage pagina(1240, 1754, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the paper has to be painted first.
    pagina.fill(Qt::white);
    {
        QPainter pintor(&pagina);
        impresso.desenharPagina(pintor, 0);
    }
    const double segundosPrimeiraPagina = t.elapsed() / 1000.0;

    std::printf("records:                      %d over %d vehicles and %d days\n", Registros, Veiculos, Dias);
    std::printf("30 days listed:               %d records\n", linhas);
    std::printf("open (query + model ready):   %.2f s\n", segundosAbrir);
    std::printf("list in memory:               %.1f MB\n", memoriaLista / 1024.0);
    std::printf("scroll to the end and draw:   %.3f s\n", segundosRolar);
    std::printf("one correction read back:     %.3f s (whole list again: %.2f s)\n", segundosCorrecao, segundosReler);
    std::printf("filter by 3 vehicles:         %.2f s (%d records)\n", segundosFiltro, filtrada.quantidade());
    std::printf("spreadsheet of the list:      %.2f s, %.1f MB\n", segundosPlanilha, QFileInfo(planilha).size() / 1048576.0);
    std::printf("printed list, first page:     %.2f s (%d pages)\n", segundosPrimeiraPagina, impresso.paginas());
    // The peak of the whole process, including the generation of the records, unlike the list's
    // own figure above.
    std::printf("peak memory:                  %.1f MB\n", memoriaKb("VmHWM:") / 1024.0);
    // An empty list counts as failure, because the times would then have measured nothing.
    return linhas > 0 ? 0 : 1;
}
