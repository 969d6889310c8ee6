// A code-and-description report over 100,000 rows: time until the preview
// shows its first page, time to write the whole PDF, peak memory.
// Needs the private server: eval "$(scripts/db-start | sed 's/^/export /')"
#include "bench/private_server.h"

#include "core/report/registration_reports.h"
#include "core/report/report.h"
#include "quarvo/app/context.h"
#include "quarvo/report/page_view.h"
#include "quarvo/report/preview_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace quarvo;

namespace {

// Has to stay a multiple of 5,000: gerar writes whole batches, and 100,001 would produce 105,000
// rows.
constexpr int Linhas = 100000;

void gerar(Conexao& c)
{
    // Twenty statements of 5,000 rows each, which saves a round trip per row and keeps a single
    // statement from growing with the table.
    for (int inicio = 1; inicio <= Linhas; inicio += 5000) {
        QStringList valores;
        for (int i = inicio; i < inicio + 5000; ++i)
            valores << QStringLiteral("(%1, 'OPERACAO %2', 1)").arg(i).arg(i, 6, 10, QLatin1Char('0'));
        c.executarDireto(QStringLiteral("insert into tboperacao (idoperacao, descricao, idunidade) values ") + valores.join(QLatin1Char(',')));
    }
    // BancoDeBench turns autocommit off before it calls gerar, so the rows need this commit to be
    // kept.
    c.commit();
}

} // namespace

int main(int argc, char** argv)
{
    // The platform is chosen when QApplication is constructed, so the default must be set before
    // it. A platform already chosen in the environment is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!servidorPrivado())
        return 2;
    BancoDeBench banco(QStringLiteral("bench_relatorio"), gerar);
    Contexto contexto(banco.pasta.path() + QLatin1Char('/'));
    contexto.sessao = banco.sessao;
    contexto.sessao.VersaoPrograma = QStringLiteral("bench");
    const RelatorioDeCadastro& operacoes = *relatorioDeCadastro(QStringLiteral("operacoes"));

    // Query, layout and the first page painted in the preview.
    QElapsedTimer t;
    // Not restarted until the PDF: the first-page figure includes the loading time printed above
    // it.
    t.start();
    Relatorio relatorio = carregarRelatorio(banco.conexao, operacoes.definir(contexto.sessao), contexto.sessao.VersaoPrograma);
    const double segundosCarga = t.elapsed() / 1000.0;
    TfVisualizaRelatorio previa(contexto, relatorio);
    previa.show();
    // Paints the view at once, without waiting for the event loop, so the clock stops after a page
    // has really been drawn.
    previa.visao()->grab();
    const double segundosPrimeiraPagina = t.elapsed() / 1000.0;
    // Read before the PDF is written, since the peak never falls by itself; filling the database
    // counts in it too.
    const double memoriaPrevia = picoDeMemoriaMb();

    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("operacoes.pdf"));
    t.start();
    exportarPdf(relatorio, pdf);
    const double segundosPdf = t.elapsed() / 1000.0;

    std::printf("Relatório de %d linhas, %d páginas\n", relatorio.linhasDeDetalhe(), relatorio.paginas());
    std::printf("  consulta e paginação:      %6.2f s\n", segundosCarga);
    std::printf("  primeira página na prévia: %6.2f s (meta: menos de 1 s)\n", segundosPrimeiraPagina);
    std::printf("  PDF inteiro:               %6.2f s (%.1f MB)\n", segundosPdf, QFileInfo(pdf).size() / 1048576.0);
    std::printf("  pico de memória:           %6.1f MB com a prévia aberta, %.1f MB ao fim\n", memoriaPrevia, picoDeMemoriaMb());
    return 0;
}
