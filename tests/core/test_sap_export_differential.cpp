// The SAP export engine against a plain per-record implementation written
// from the rules, one lookup at a time, on randomized data: the list rows,
// the staging rows and the records marked as exported must be identical.
#include "tests/core/sap_export_fixture.h"
#include "tests/core/sap_export_reference.h"
#include "tests/core/test_database.h"

#include "core/config/system_ini.h"
#include "core/sapexport/sap_export.h"
#include "core/schema/schema_version.h"
#include "core/session.h"

#include <QTemporaryDir>

using namespace quarvo;

namespace {

// Equal lists; on failure the lines only one side has.
void mesmas(const QStringList& motor, const QStringList& referencia)
{
    QStringList t;
    for (const QString& l : motor)
        if (!referencia.contains(l))
            t << QStringLiteral("motor: ") + l;
    for (const QString& l : referencia)
        if (!motor.contains(l))
            t << QStringLiteral("referência: ") + l;
    EXPECT_EQ(motor, referencia) << t.join(QLatin1Char('\n')).toStdString();
}

// A database of its own with the generator's records, signed in as the
// administrator in unit 1.
struct BancoDiferencial {
    BancoDiferencial(quint32 semente, int registros, int veiculos, int dias) : conexao(QStringLiteral("diferencial"))
    {
        ConfigurarSistema(opcoesDeTeste(banco.nome()), conexao, ini, sessao);
        EXPECT_EQ(AtualizarVersaoBanco(conexao), QStringList());
        aplicarEnvioDeTeste(conexao);
        conexao.definirAutoCommit(false);
        sessao.IdEmpresa = 1;
        sessao.IdUnidade = 1;
        sessao.Login = QStringLiteral("ADMINISTRADOR");
        referencia::gerarExportacao(conexao, semente, registros, veiculos, dias);
    }

    BancoDeTeste banco;
    QTemporaryDir pasta;
    ArquivoIni ini = abrirSistemaIni(pasta.path());
    SessaoAtual sessao;
    Conexao conexao;
};

// Prepares and exports the period with the engine, then with the
// per-record implementation from the same state: the list rows, the staging
// rows and the marks must be the same. Gives the engine's list rows (as
// text, after the export) and staging state; leaves the period unexported.
// With porParte, the engine exports that many checked rows at a time.
void compararComReferencia(BancoDiferencial& b, const QDate& de, const QDate& ate, QStringList& linhasDoMotor, QStringList& doMotor,
                           qsizetype porParte = 0)
{
    const Preparacao preparacao = PrepararExportacao(b.conexao, b.sessao, {true, true, true}, {de, ate, std::nullopt});
    QList<LinhaExportacao> linhas = preparacao.linhas;
    ASSERT_TRUE(preparacao.erro.isEmpty()) << preparacao.erro.toStdString();
    const ResultadoExportacao resultado =
        porParte > 0 ? ExportarEmPartes(b.conexao, b.sessao, linhas, porParte) : ExportarParaSap(b.conexao, b.sessao, linhas);
    ASSERT_EQ(resultado.desfecho, ResultadoExportacao::Concluida) << resultado.mensagem.toStdString();
    linhasDoMotor = referencia::comoTexto(linhas);
    doMotor = referencia::estadoExportado(b.conexao);

    referencia::desfazerExportacao(b.conexao);
    referencia::ExportacaoPorRegistro ref(b.conexao, 1, b.sessao.Login);
    QList<referencia::Linha> linhasRef = ref.preparar(de, ate);
    mesmas(referencia::comoTexto(preparacao.linhas), referencia::comoTexto(linhasRef));
    ASSERT_TRUE(ref.exportar(linhasRef));
    mesmas(linhasDoMotor, referencia::comoTexto(linhasRef));
    mesmas(doMotor, referencia::estadoExportado(b.conexao));
    referencia::desfazerExportacao(b.conexao);
}

TEST(ExportacaoSapDiferencial, MotorEImplementacaoPorRegistroConcordam)
{
    for (const quint32 semente : {7u, 1234u, 99991u}) {
        SCOPED_TRACE(semente);
        BancoDiferencial b(semente, 600, 24, 4);
        QStringList linhas, doMotor;
        compararComReferencia(b, QDate(2026, 3, 1), QDate(2026, 3, 4), linhas, doMotor);
        if (HasFatalFailure())
            return;

        // The data reaches every kind of row and status.
        const QString tudo = linhas.join(QLatin1Char('\n'));
        for (const char* caso : {"|0|OK|", "|1|OK|", "|2|OK|", "|3|Não encontrado veículo", "|3|Não encontrado comparimento",
                                 "|4|Não encontrado veículo", "|5|Fim de turno sem início", "|5|Não encontrado veículo"})
            EXPECT_TRUE(tudo.contains(QString::fromUtf8(caso))) << caso;
        EXPECT_GT(doMotor.size(), 100);
    }
}

// A day and a week out of five months, and the last day (nothing after it):
// each vehicle's shifts lie days or weeks apart, so the neighbours the rules
// look at are often outside the period.
TEST(ExportacaoSapDiferencial, PeriodoDeUmaHistoriaLongaIgualAReferencia)
{
    struct Periodo {
        QDate de, ate;
    };
    const QList<Periodo> periodos{
        {QDate(2026, 5, 1), QDate(2026, 5, 1)}, {QDate(2026, 6, 10), QDate(2026, 6, 16)}, {QDate(2026, 7, 15), QDate(2026, 7, 15)}};
    qsizetype exportadas = 0;
    for (const quint32 semente : {7u, 1234u}) {
        BancoDiferencial b(semente, 1500, 30, 150);
        for (const Periodo& p : periodos) {
            SCOPED_TRACE(semente);
            SCOPED_TRACE(p.de.toString(Qt::ISODate).toStdString());
            QStringList linhas, doMotor;
            compararComReferencia(b, p.de, p.ate, linhas, doMotor);
            if (HasFatalFailure())
                return;
            ASSERT_FALSE(linhas.isEmpty());
            exportadas += doMotor.size();
        }
    }
    EXPECT_GT(exportadas, 50);
}

// Parts from one row to a few dozen read, plan and write each part on its
// own: rows, staging and marks stay the reference's.
TEST(ExportacaoSapDiferencial, EmPartesIgualAReferencia)
{
    BancoDiferencial b(7, 600, 24, 4);
    for (const qsizetype porParte : {1, 37}) {
        SCOPED_TRACE(porParte);
        QStringList linhas, doMotor;
        compararComReferencia(b, QDate(2026, 3, 1), QDate(2026, 3, 4), linhas, doMotor, porParte);
        if (HasFatalFailure())
            return;
        EXPECT_GT(doMotor.size(), 100);
    }
}

TEST(ExportacaoSapDiferencial, HorasComoFracaoDeDiasConcordamComMinutosInteiros)
{
    QRandomGenerator rng(5);
    const QDateTime base(QDate(2026, 3, 1), QTime(0, 0));
    for (int i = 0; i < 20000; ++i) {
        const QDateTime de = base.addSecs(rng.bounded(86400 * 30));
        const QDateTime ate = de.addSecs(qint64(rng.bounded(86400 * 40)) - 86400);
        EXPECT_DOUBLE_EQ(horaApurada(de, ate), referencia::ExportacaoPorRegistro::horas(de, ate))
            << de.toString().toStdString() << " " << ate.toString().toStdString();
    }
}

} // namespace
