// SAP preparation and export of 100,000 records over 500 vehicles (or
// --registros N), against
// two yardsticks:
// - each step's floor, the same reads and writes done the fastest way this
//   server can: the preparation's reads (the unit's master data, the
//   candidates, the vehicles' shift records and meter changes) as single
//   statements; the export's reads (the vehicles' shift records among them)
//   as single statements, the staging rows by LOAD DATA and the marking as
//   one UPDATE through an in-memory temporary id table, ending in the same
//   staging rows and marks; engine and floor alternate, medians of five;
// - the plain per-record implementation of the same steps on a one-day
//   slice, with the slice's list rows and staging rows compared.
// Needs the private server: eval "$(scripts/db-start | sed 's/^/export /')"
#include "bench/private_server.h"
#include "tests/core/sap_export_fixture.h"
#include "tests/core/sap_export_reference.h"

#include "core/sapexport/sap_export.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>

using namespace quarvo;

namespace {

int Registros = 100000;
constexpr int Veiculos = 500;
constexpr int Dias = 60;
constexpr int Pares = 5; // engine and floor runs alternated; the machine is shared
const char* const Staging[] = {"tbhproducao", "tbhmecanica", "tbccombustivel"};
const QString Periodo = QStringLiteral("idunidade = 1 and datahora >= '2026-03-01' and datahora < '2026-04-30'");

// Writes the result of a query as a LOAD DATA file.
void exportar(Conexao& c, const QString& sql, const QString& arquivo)
{
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly);
    QSqlQuery q = c.executar(sql);
    while (q.next()) {
        QByteArrayList campos;
        for (int i = 0; i < q.record().count(); ++i) {
            if (q.value(i).isNull()) {
                campos << QByteArrayLiteral("\\N");
                continue;
            }
            const QVariant valor = q.value(i);
            QByteArray v =
                (valor.typeId() == QMetaType::QDateTime ? valor.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : valor.toString())
                    .toUtf8();
            v.replace('\\', "\\\\").replace('\t', "\\t").replace('\n', "\\n");
            campos << v;
        }
        f.write(campos.join('\t') + '\n');
    }
}

class Piso {
public:
    // veiculosHm, veiculosHmAb: the quoted lists of the vehicles whose shift
    // records the engine reads, those of the known mechanical-hours
    // candidates (preparation) and of the known mechanical-hours and
    // fuelling records (export).
    Piso(QSqlDatabase& banco, const QString& veiculosHm, const QString& veiculosHmAb)
        : q_(banco), banco_(banco), veiculosHm_(veiculosHm), veiculosHmAb_(veiculosHmAb)
    {
        q_.setForwardOnly(true);
    }

    void executar(const QString& sql)
    {
        if (!q_.exec(sql))
            std::fprintf(stderr, "floor statement failed: %s\n%s\n", qPrintable(q_.lastError().text()), qPrintable(sql));
    }
    // Runs a read and takes every row, as the engine does.
    void ler(const QString& sql)
    {
        executar(sql);
        while (q_.next())
            linhas_ += q_.value(0).isValid();
    }

    // The preparation's reads, each as one statement.
    double preparar()
    {
        QElapsedTimer t;
        t.start();
        ler(QStringLiteral("select exportaproducao, exportahoramecanica, exportaabastecimento from tbusuario where login = 'ADMINISTRADOR'"));
        ler(QStringLiteral("select idmapa, tipomapa from tbmapa where idunidade = 1"));
        ler(QStringLiteral("select idveiculo, nomeveiculo from tbveiculo where idunidade = 1"));
        ler(QStringLiteral("select idcompartimento, nomecompartimento from tbcompartimento where idunidade = 1"));
        ler(QStringLiteral("select idcoleta, idmapa, idveiculo, date_format(datahora, '%Y%m%d%H%i%s'), quantidade, consistenciaok, "
                           "idcompartimento from tbcoleta where aprovado = 'N' and (ignorado is null or ignorado <> 'S') and ")
            + Periodo);
        lerTurnos(veiculosHm_);
        ler(QStringLiteral("select idveiculo, date_format(datatroca, '%Y%m%d%H%i%s'), valoranterior, novovalor from tbtrocakmhora"));
        return t.elapsed() / 1000.0;
    }

    // The export's reads as single statements, the staging rows loaded from
    // the engine's own result, the marking through a temporary id table.
    double exportar(const QString& pasta)
    {
        QElapsedTimer t;
        t.start();
        banco_.transaction();
        ler(QStringLiteral("select idcoleta, idmapa, idveiculo, date_format(datahora, '%Y%m%d%H%i%s'), hodometro, quantidade, idit, "
                           "idcompartimento, idoperacao, idcoletor, idtipooleo, idtipoabastece from tbcoleta where aprovado = 'N' and "
                           "(ignorado is null or ignorado <> 'S') and ")
            + Periodo);
        ler(QStringLiteral("select idoperacao, fator from tboperacao where idunidade = 1"));
        ler(QStringLiteral("select idcoletor, iddeposito from tbcoletor where idunidade = 1"));
        ler(QStringLiteral("select idtipooleo, codigosap from tbtipooleo where idunidade = 1"));
        ler(QStringLiteral("select idcentro from tbunidade where idunidade = 1"));
        ler(QStringLiteral("select i.idcoleta, i.hodometro, i.codarg from tbcoleta f join tbcoleta i on i.idcoleta = f.idit "
                           "where f.aprovado = 'N' and ")
            + QString(Periodo)
                  .replace(QStringLiteral("idunidade"), QStringLiteral("f.idunidade"))
                  .replace(QStringLiteral("datahora"), QStringLiteral("f.datahora")));
        lerTurnos(veiculosHmAb_);
        ler(QStringLiteral("select idveiculo, date_format(datatroca, '%Y%m%d%H%i%s'), valoranterior, novovalor from tbtrocakmhora"));
        for (const char* tabela : Staging)
            executar(QStringLiteral("load data local infile '%1/%2.tsv' into table %2").arg(pasta, QString::fromLatin1(tabela)));
        executar(QStringLiteral("set statement max_heap_table_size = 1073741824 for create temporary table piso_exportados "
                                "(idcoleta int not null primary key) engine=memory"));
        executar(QStringLiteral("load data local infile '%1/exportados.tsv' into table piso_exportados").arg(pasta));
        executar(QStringLiteral("update tbcoleta a join piso_exportados f on a.idcoleta = f.idcoleta set a.aprovado = 'S' "
                                "where a.aprovado = 'N'"));
        executar(QStringLiteral("drop temporary table piso_exportados"));
        banco_.commit();
        return t.elapsed() / 1000.0;
    }

private:
    // The vehicles' shift records.
    void lerTurnos(const QString& veiculos)
    {
        ler(QStringLiteral("select c.idcoleta, c.idveiculo, date_format(c.datahora, '%Y%m%d%H%i%s'), m.tipomapa, c.hodometro, c.codarg, "
                           "c.idit, c.idft from tbcoleta c join tbmapa m on m.idmapa = c.idmapa where m.tipomapa in ('IT', 'FT') "
                           "and c.idveiculo in (")
            + veiculos + QLatin1Char(')'));
    }

    QSqlQuery q_;
    QSqlDatabase& banco_;
    QString veiculosHm_, veiculosHmAb_;
    qint64 linhas_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Registros = opcaoInteira(QStringLiteral("--registros"), Registros);
    if (!servidorPrivado() || Registros <= 0)
        return 2;
    BancoDeBench banco(QStringLiteral("bench_exportacao_sap"), [](Conexao& c) { referencia::gerarExportacao(c, 42, Registros, Veiculos, Dias); });
    Conexao& c = banco.conexao;
    const QDate primeiro(2026, 3, 1), ultimo = primeiro.addDays(Dias - 1);
    const PermissoesExportacao todas{true, true, true};

    QElapsedTimer t;
    zerarPicoDeMemoria();
    t.start();
    Preparacao preparacao = PrepararExportacao(c, banco.sessao, todas, {primeiro, ultimo, std::nullopt});
    const double segundosPreparo = t.elapsed() / 1000.0;
    t.start();
    const ResultadoExportacao r = ExportarParaSap(c, banco.sessao, preparacao.linhas);
    const double segundosExportacao = t.elapsed() / 1000.0;
    const double memoria = picoDeMemoriaMb();

    // The engine's result as the files the floor loads, then alternated runs
    // of both from the same starting state.
    const QStringList exportadoPeloMotor = referencia::estadoExportado(c);
    QTemporaryDir pasta;
    for (const char* tabela : Staging)
        exportar(c, QStringLiteral("select * from %1").arg(QString::fromLatin1(tabela)),
                 pasta.filePath(QString::fromLatin1(tabela) + QStringLiteral(".tsv")));
    exportar(c, QStringLiteral("select idcoleta from tbcoleta where aprovado = 'S' and idcoletor <> 99"),
             pasta.filePath(QStringLiteral("exportados.tsv")));
    QSqlDatabase bancoDoPiso = conexaoDireta(QStringLiteral("piso"), QStringLiteral("bench_exportacao_sap"));
    const auto veiculosDe = [&](const QString& tipos) {
        QStringList veiculos;
        c.percorrer(QStringLiteral("select distinct c.idveiculo from tbcoleta c join tbmapa m on m.idmapa = c.idmapa "
                                   "join tbveiculo v on v.idveiculo = c.idveiculo and v.idunidade = 1 where m.tipomapa in (%1) "
                                   "and c.aprovado = 'N' and (c.ignorado is null or c.ignorado <> 'S') and ")
                            .arg(tipos)
                        + QString(Periodo)
                              .replace(QStringLiteral("idunidade"), QStringLiteral("c.idunidade"))
                              .replace(QStringLiteral("datahora"), QStringLiteral("c.datahora")),
                    {}, [&](QSqlQuery& q) { veiculos << QLatin1Char('\'') + q.value(0).toString() + QLatin1Char('\''); });
        return veiculos.join(QLatin1Char(','));
    };
    Piso piso(bancoDoPiso, veiculosDe(QStringLiteral("'HM'")), veiculosDe(QStringLiteral("'HM', 'AB'")));
    QList<double> preparos, exportacoes, pisosPreparo, pisosExportacao;
    bool mesmoEstado = true;
    for (int par = 0; par < Pares; ++par) {
        referencia::desfazerExportacao(c);
        t.start();
        Preparacao p = PrepararExportacao(c, banco.sessao, todas, {primeiro, ultimo, std::nullopt});
        preparos << t.elapsed() / 1000.0;
        t.start();
        ExportarParaSap(c, banco.sessao, p.linhas);
        exportacoes << t.elapsed() / 1000.0;
        mesmoEstado = mesmoEstado && referencia::estadoExportado(c) == exportadoPeloMotor;
        referencia::desfazerExportacao(c);
        pisosPreparo << piso.preparar();
        pisosExportacao << piso.exportar(pasta.path());
        mesmoEstado = mesmoEstado && referencia::estadoExportado(c) == exportadoPeloMotor;
    }

    // The slice: one day, by the engine and then by the per-record implementation.
    referencia::desfazerExportacao(c);
    const QDate dia = primeiro.addDays(1);
    QSqlQuery q = c.executar(QStringLiteral("select count(*) from tbcoleta where datahora >= :d and datahora < :e and aprovado = 'N' "
                                            "and idunidade = 1 and (ignorado is null or ignorado <> 'S')"),
                             {{QStringLiteral("d"), QDateTime(dia, QTime(0, 0))}, {QStringLiteral("e"), QDateTime(dia.addDays(1), QTime(0, 0))}});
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
    std::printf("engine peak memory, both steps:   %.0f MB\n", memoria);
    std::printf("per record, one day (%d):       %.2f s (%.0f records/s)\n", candidatosFatia, segundosReferencia, porSegundoReferencia);
    std::printf("speed-up:                         %.1f x\n", porSegundoMotor / porSegundoReferencia);
    std::printf("slice rows and staging identical: %s\n", iguais ? "yes" : "NO");
    std::printf("preparation, engine / floor (medians of %d): %.2f s / %.2f s\n", Pares, mediana(preparos), mediana(pisosPreparo));
    std::printf("export, engine / floor (medians of %d):      %.2f s / %.2f s\n", Pares, mediana(exportacoes), mediana(pisosExportacao));
    std::printf("floor staging and marks identical: %s\n", mesmoEstado ? "yes" : "NO");
    std::printf("SAP preparation / floor: %.2f\n", mediana(preparos) / mediana(pisosPreparo));
    std::printf("SAP export / floor: %.2f\n", mediana(exportacoes) / mediana(pisosExportacao));
    return iguais && mesmoEstado && r.desfecho == ResultadoExportacao::Concluida ? 0 : 1;
}
