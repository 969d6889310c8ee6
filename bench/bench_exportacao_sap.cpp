// SAP preparation and export of 100,000 records over 500 vehicles, against
// the plain per-record implementation of the same steps on a one-day slice,
// with the slice's list rows and staging rows compared between the two.
// Needs the private server: eval "$(scripts/db-start | sed 's/^/export /')"
#include "bench/private_server.h"
#include "tests/core/sap_export_fixture.h"
#include "tests/core/sap_export_reference.h"

#include "core/sapexport/sap_export.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace quarvo;

namespace {

constexpr int Registros = 100000;
constexpr int Veiculos = 500;
constexpr int Dias = 60;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!servidorPrivado())
        return 2;
    BancoDeBench banco(QStringLiteral("bench_exportacao_sap"), [](Conexao& c) { referencia::gerarExportacao(c, 42, Registros, Veiculos, Dias); });
    Conexao& c = banco.conexao;
    const QDate primeiro(2026, 3, 1), ultimo = primeiro.addDays(Dias - 1);
    const PermissoesExportacao todas{true, true, true};

    QElapsedTimer t;
    t.start();
    Preparacao preparacao = PrepararExportacao(c, banco.sessao, todas, {primeiro, ultimo, std::nullopt});
    const double segundosPreparo = t.elapsed() / 1000.0;
    t.start();
    const ResultadoExportacao r = ExportarParaSap(c, banco.sessao, preparacao.linhas);
    const double segundosExportacao = t.elapsed() / 1000.0;

    // The slice: one day, by the engine and then by the per-record implementation.
    referencia::desfazerExportacao(c);
    const QDate dia = primeiro.addDays(1);
    QSqlQuery q = c.executar(QStringLiteral("select count(*) from tbcoleta where left(datahora, 10) = :d and aprovado = 'N' and idunidade = 1 "
                                            "and (ignorado is null or ignorado <> 'S')"),
                             {{QStringLiteral("d"), dia.toString(Qt::ISODate)}});
    q.next();
    const int candidatosFatia = q.value(0).toInt();
    Preparacao fatia = PrepararExportacao(c, banco.sessao, todas, {dia, dia, std::nullopt});
    ExportarParaSap(c, banco.sessao, fatia.linhas);
    const QStringList doMotor = referencia::estadoExportado(c);
    referencia::desfazerExportacao(c);
    referencia::ExportacaoPorRegistro ref(c, 1, banco.sessao.Login);
    t.start();
    QList<referencia::Linha> linhasRef = ref.preparar(dia, dia);
    ref.exportar(linhasRef);
    const double segundosReferencia = t.elapsed() / 1000.0;
    const bool iguais = doMotor == referencia::estadoExportado(c) && referencia::comoTexto(fatia.linhas) == referencia::comoTexto(linhasRef);

    const double segundosMotor = segundosPreparo + segundosExportacao;
    const double porSegundoMotor = Registros / segundosMotor, porSegundoReferencia = candidatosFatia / segundosReferencia;
    std::printf("records:                          %d over %d vehicles and %d days\n", Registros, Veiculos, Dias);
    std::printf("list rows / exported:             %lld / %d (%s)\n", static_cast<long long>(preparacao.linhas.size()), r.exportados,
                r.desfecho == ResultadoExportacao::Concluida ? "committed" : "NOT committed");
    std::printf("engine preparation:               %.2f s\n", segundosPreparo);
    std::printf("engine export:                    %.2f s\n", segundosExportacao);
    std::printf("engine, both steps:               %.2f s (%.0f records/s)\n", segundosMotor, porSegundoMotor);
    std::printf("per record, one day (%d):       %.2f s (%.0f records/s)\n", candidatosFatia, segundosReferencia, porSegundoReferencia);
    std::printf("speed-up:                         %.1f x\n", porSegundoMotor / porSegundoReferencia);
    std::printf("slice rows and staging identical: %s\n", iguais ? "yes" : "NO");
    return iguais && r.desfecho == ResultadoExportacao::Concluida ? 0 : 1;
}
