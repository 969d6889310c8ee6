// Two runs of the same work of one unit at once, each on a connection of
// its own, as two offices or two windows would start them.
#include "tests/core/query_rows.h"
#include "tests/core/sap_export_fixture.h"
#include "tests/core/test_database.h"

#include "core/consistency/consistency_check.h"
#include "core/db/server_lock.h"
#include "core/errors.h"
#include "core/sapexport/sap_export.h"

#include <QSqlQuery>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace quarvo;

namespace {

class DuasExecucoes : public ComBancoConfigurado {
protected:
    void SetUp() override
    {
        ComBancoConfigurado::SetUp();
        conexao.definirAutoCommit(false);
        sessao.IdEmpresa = 1;
        sessao.IdUnidade = 1;
        sessao.Login = QStringLiteral("ADMINISTRADOR");
        referencia::gerarExportacao(conexao, 11, 1500, 20, 4);
        conexao.commit();
    }

    // Runs trabalho on two threads at once, each with its own connection.
    void emParalelo(const std::function<void(Conexao&)>& trabalho)
    {
        std::atomic<int> prontos{0};
        auto executar = [&](int n) {
            Conexao c(QStringLiteral("paralela%1").arg(n));
            c.abrir(banco.parametros());
            c.definirAutoCommit(false);
            ++prontos;
            while (prontos < 2)
                std::this_thread::yield();
            trabalho(c);
        };
        std::thread a(executar, 1), b(executar, 2);
        a.join();
        b.join();
    }

    const QDate de{2026, 3, 1}, ate{2026, 3, 4};
};

TEST_F(DuasExecucoes, ExportacoesSimultaneasGravamCadaApontamentoUmaVez)
{
    std::atomic<int> exportados{0};
    emParalelo([&](Conexao& c) {
        const Preparacao p = PrepararExportacao(c, sessao, {true, true, true}, {de, ate, std::nullopt});
        QList<LinhaExportacao> linhas = p.linhas;
        const ResultadoExportacao r = ExportarParaSap(c, sessao, linhas);
        exportados += r.exportados;
    });
    int total = 0;
    for (const char* tabela : {"tbhproducao", "tbhmecanica", "tbccombustivel"}) {
        const QStringList contagem =
            linhasDaConsulta(conexao, QStringLiteral("select count(*), count(distinct idapontamento) from %1").arg(QString::fromLatin1(tabela)));
        const QStringList partes = contagem.value(0).split(QLatin1Char('|'));
        EXPECT_EQ(partes.value(0), partes.value(1)) << tabela << ": a record staged twice";
        total += partes.value(0).toInt();
    }
    EXPECT_GT(total, 0);
    EXPECT_EQ(exportados.load(), total) << "the runs together report each staged row once";
}

TEST_F(DuasExecucoes, ProgramaAntigoQueExportaAoLadoFazAExportacaoDesfazerTudo)
{
    const Preparacao p = PrepararExportacao(conexao, sessao, {true, true, true}, {de, ate, std::nullopt});
    QList<LinhaExportacao> linhas = p.linhas;
    const QString exportadosAntes = linhasDaConsulta(conexao, QStringLiteral("select count(*) from tbcoleta where aprovado = 'S'")).value(0);
    // An older program, which takes no lock, marks the production records
    // while our staging rows are being written: the moment no read can see.
    conexao.executarDireto(QStringLiteral("create trigger exportacao_ao_lado after insert on tbhproducao for each row "
                                          "update tbcoleta set aprovado = 'S' where idcoleta = new.idapontamento"));
    conexao.commit(); // the statement ended the transaction: start the next one

    const ResultadoExportacao r = ExportarParaSap(conexao, sessao, linhas);
    conexao.executarDireto(QStringLiteral("drop trigger exportacao_ao_lado"));
    EXPECT_EQ(r.desfecho, ResultadoExportacao::Interrompida);
    EXPECT_TRUE(r.mensagem.contains(MensagemExportadoPorOutro)) << r.mensagem.toStdString();
    EXPECT_EQ(r.exportados, 0);
    for (const char* tabela : {"tbhproducao", "tbhmecanica", "tbccombustivel"})
        EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(tabela))),
                  QStringList{QStringLiteral("0")})
            << tabela << ": rolled back";
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select count(*) from tbcoleta where aprovado = 'S'")).value(0), exportadosAntes);
}

TEST_F(DuasExecucoes, ExportacaoQueEsperaAOutraDizQueEsperaEDepoisExporta)
{
    std::atomic<bool> travada{false};
    std::thread outra([&] {
        Conexao c(QStringLiteral("outra_exportacao"));
        c.abrir(banco.parametros());
        const TravaDoServidor trava(c, QStringLiteral("exportacao-sap"), 1, 0, QStringLiteral("ocupada"));
        travada = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    });
    while (!travada)
        std::this_thread::yield();
    QStringList avisos;
    Acompanhamento acompanhamento;
    acompanhamento.aguardando = [&](const QString& texto) { avisos << texto; };
    const Preparacao p = PrepararExportacao(conexao, sessao, {true, true, true}, {de, ate, std::nullopt});
    QList<LinhaExportacao> linhas = p.linhas;
    const ResultadoExportacao r = ExportarParaSap(conexao, sessao, linhas, acompanhamento);
    outra.join();
    EXPECT_EQ(avisos, QStringList{MensagemAguardandoExportacao});
    EXPECT_EQ(r.desfecho, ResultadoExportacao::Concluida) << r.mensagem.toStdString();
    EXPECT_GT(r.exportados, 0);
}

TEST_F(DuasExecucoes, ConsistenciasSimultaneasNaoDobramOsAchados)
{
    emParalelo([&](Conexao& c) { ConsistirRegistros(c, sessao, registrosDoPeriodo(c, sessao, de, ate)); });
    const QStringList dobrados = linhasDaConsulta(
        conexao, QStringLiteral("select count(*) from (select idcoleta, consistencia, count(*) n from tbconsistencia group by idcoleta, consistencia "
                                "having count(*) > 1) d"));
    EXPECT_EQ(dobrados, QStringList{QStringLiteral("0")});
}

TEST_F(DuasExecucoes, TravaOcupadaRecusaComAMensagemDada)
{
    Conexao outra(QStringLiteral("outra"));
    outra.abrir(banco.parametros());
    const TravaDoServidor primeira(outra, QStringLiteral("teste"), 1, 0, QStringLiteral("ocupada"));
    try {
        const TravaDoServidor segunda(conexao, QStringLiteral("teste"), 1, 0, QStringLiteral("ocupada"));
        ADD_FAILURE() << "taken twice";
    } catch (const Recusa& r) {
        EXPECT_EQ(r.mensagem(), QStringLiteral("ocupada"));
    }
    EXPECT_NO_THROW(TravaDoServidor(conexao, QStringLiteral("teste"), 2, 0, QStringLiteral("ocupada"))) << "another unit is free";
}

} // namespace
