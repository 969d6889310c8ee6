// The collection reports and the review list's printed and spreadsheet
// forms, written to files on the private MariaDB server and read back.
#include "tests/core/review_fixture.h"
#include "tests/core/test_database.h"
#include "tests/report/pdf_reading.h"

#include "core/base/errors.h"
#include "core/report/collection_reports.h"
#include "core/review/summary_list.h"
#include "core/review/summary_query.h"
#include "core/spreadsheet/spreadsheet.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <sys/stat.h>

using namespace quarvo;

namespace {

// Runs each test on a configured database holding the review records, with unit 1 as the session's
// unit. The expected texts below mix these shared records with the few rows a test adds itself.
class RelatoriosDeColeta : public ComBancoConfigurado {
protected:
    void SetUp() override
    {
        // The base comes first: the records are written through the connection it prepares.
        ComBancoConfigurado::SetUp();
        sessao.IdUnidade = 1;
        sessao.VersaoPrograma = QStringLiteral("9.8.7");
        gravarRegistrosDeRevisao(conexao);
    }

    // Exports the report and returns its text with runs of blanks folded to one, so expectations
    // can be written with single spaces. Line breaks are kept, which lets a test pin a text to the
    // start of a line.
    QString imprimir(const Relatorio& relatorio, const QString& nome)
    {
        const QString arquivo = pasta.filePath(nome + QStringLiteral(".pdf"));
        EXPECT_TRUE(exportarPdf(relatorio, arquivo));
        // pdftotext -layout folds runs of blanks differently by width.
        return textoDoPdf(arquivo).replace(QRegularExpression(QStringLiteral("[ ]+")), QStringLiteral(" "));
    }
    // Loads the definition's rows from the database first, then prints through the overload above.
    QString imprimir(const DefinicaoRelatorio& definicao, const QString& nome)
    {
        return imprimir(carregarRelatorio(conexao, definicao, sessao.VersaoPrograma), nome);
    }
};

TEST_F(RelatoriosDeColeta, ColetasDoDiaContaPorColetorInclusiveNaoCadastrado)
{
    const QString texto = imprimir(definicaoColetasDoDia(conexao.dialeto(), 1, QDate(2026, 3, 2)), QStringLiteral("dia"));
    EXPECT_TRUE(texto.contains(QStringLiteral("Nº Coletor Descrição Registros no dia"))) << texto.toStdString();
    // Collector 10 of this unit only (its namesake of unit 2 does not double
    // the line); 55 is not registered and still counts; the record at
    // midnight belongs to the next day.
    EXPECT_TRUE(texto.contains(QStringLiteral("10 COLETOR A 7"))) << texto.toStdString();
    // The line break before 55 shows that the number opens its line, and the count follows
    // directly because an unregistered collector has no description to print.
    EXPECT_TRUE(texto.contains(QStringLiteral("\n55 1"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("OUTRA")));
    // The total counts collector lines, not records: collector 10 with 7 and collector 55 with 1
    // give 2, not 8.
    EXPECT_TRUE(texto.contains(QStringLiteral("Registros: 2")));

    // A day without records still gives a report with its title and a zero total, not an error or
    // an empty file.
    const QString vazio = imprimir(definicaoColetasDoDia(conexao.dialeto(), 1, QDate(2026, 1, 1)), QStringLiteral("vazio"));
    EXPECT_TRUE(vazio.contains(QStringLiteral("Coletas do dia")));
    EXPECT_TRUE(vazio.contains(QStringLiteral("Registros: 0")));
}

TEST_F(RelatoriosDeColeta, RespostasDaOcorrenciaDeTodasAsUnidadesUmaVezCada)
{
    // Both rows answer occurrence 3. Row 20 belongs to unit 2 and lies inside the period, so it
    // must appear; row 21 is of 4 March, one day after the period ends, so FORA must not.
    executarTodos(conexao,
                  {"insert into tbcoleta (idcoleta, tipocoleta, idmapa, datahora, valor, idocorrencia, idunidade) values "
                   "(20, 'OC', 12, '2026-03-02 10:15', 'NAO', 3, 2), (21, 'OC', 9, '2026-03-04 10:00', 'FORA', 3, 1)"});
    const QString texto =
        imprimir(definicaoRespostasOcorrencia(conexao.dialeto(), 3, QDate(2026, 3, 2), QDate(2026, 3, 3)), QStringLiteral("ocorrencia"));
    EXPECT_TRUE(texto.contains(QStringLiteral("Data/Hora Descrição Valor"))) << texto.toStdString();
    // The answer of unit 2 carries its own wording, CHUVA OUTRA?, and that of unit 1 carries
    // CHUVA?. Counting exactly one of each catches a join that matches descriptions by number
    // alone and so repeats a line once per unit.
    EXPECT_EQ(texto.count(QStringLiteral("02/03/2026 10:15:00 CHUVA OUTRA? NAO")), 1) << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("02/03/2026 23:00:00 CHUVA? SIM")), 1);
    EXPECT_FALSE(texto.contains(QStringLiteral("FORA")));
}

TEST_F(RelatoriosDeColeta, ListaImpressaTrazOsRegistrosEOsRotulos)
{
    const ListaResumo lista = lerResumo(conexao, montarConsultaResumo(SelecaoResumo::daImportacao(0), conexao.dialeto(), sessao.IdUnidade));
    const QString texto = imprimir(relatorioListaColetas(lista, sessao.VersaoPrograma), QStringLiteral("lista"));
    EXPECT_TRUE(texto.contains(QStringLiteral("Coletas"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Tipo de coleta Data/Hora Motorista Operação Veículo Veículo de carga Tipo de material Diagrama")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Fim de turno 02/03/2026 16:00 MARIO COLHEITA TRATOR 01 CAMINHAO 02 CANA DR1"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Apontador: ANA Local: TALHAO 1 Tipo de abastecimento")));
    // A missing value leaves its label standing with nothing after it: this line has no
    // compartment, and the next one has a compartment but no odometer.
    EXPECT_TRUE(texto.contains(QStringLiteral("Compartimento: Hodômetro: 1012 Qtde: 5")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Compartimento: TANQUE Hodômetro: Qtde: 300")));
}

TEST_F(RelatoriosDeColeta, PlanilhaLidaDeVoltaComTituloCabecalhosEFaixas)
{
    FiltrosRevisao filtros;
    // The filters are indexed by the dimension's integer value and hold codes, not names: V1
    // selects the rows that print as TRATOR 01.
    filtros[int(DimensaoFiltro::Veiculo)] = {QStringLiteral("V1")};
    const ListaResumo lista =
        lerResumo(conexao, montarConsultaResumo(SelecaoResumo::filtrada(QDate(2026, 3, 2), QDate(2026, 3, 3), filtros), conexao.dialeto(), 1));
    // These three records become rows 3 to 5 of the sheet, below the title and the headings.
    ASSERT_EQ(lista.quantidade(), 3);
    const QString arquivo = pasta.filePath(nomePadraoDaPlanilha(QDate(2026, 3, 5)));
    // The name comes from the date passed in, 5 March, and not from the period selected.
    EXPECT_TRUE(arquivo.endsWith(QStringLiteral("Coletas_2026-03-05.xlsx")));
    gravarPlanilhaColetas(lista, arquivo);
    QProcess python;
    // LER_XLSX has to expand to a string literal, since QStringLiteral accepts nothing else. The
    // script prints one line for each fact about the sheet, which the list below matches in order.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(LER_XLSX), arquivo});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QStringList linhas = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // A row line gives the fill, font size, bold, border and cell type, then the values parted by
    // bars. Filling starts with the second data row: rows 3 and 5 have none, row 4 has FFD5E8FB.
    // Quantities and dates are stored as text, hence str, and an empty value keeps its place
    // between two bars.
    const QStringList esperado = {
        QStringLiteral("merged A1:O1"),
        QStringLiteral("A1 DADOS DA COLETA 14.0 True"),
        QStringLiteral("row 2 FFFFCC00 8.0 True thin str TIPO DE COLETA|DATA/HORA|APONTADOR|MOTORISTA/OPERADOR|OPERAÇÃO|VEÍCULO|"
                       "EQUIPAMENTO DE CARGA|OBJETO DE CUSTO|LOCAL|TIPO DE ABASTECIMENTO|COMPARTIMENTO|QTDE|HODÔMETRO|TIPO DE MATERIAL|"
                       "COLETOR|TIPO DE ÓLEO"),
        QStringLiteral("row 3 - 8.0 False thin str Início de turno|02/03/2026 06:00|ANA|MARIO|COLHEITA|TRATOR 01||DR1|TALHAO 1|||"
                       "|1000||COLETOR A|"),
        QStringLiteral("row 4 FFD5E8FB 8.0 False thin str Fim de turno|02/03/2026 16:00|ANA|MARIO|COLHEITA|TRATOR 01|CAMINHAO 02|DR1|"
                       "TALHAO 1|||5|1012|CANA|COLETOR A|"),
        QStringLiteral("row 5 - 8.0 False thin str Abastecimento|02/03/2026 17:00|ANA|OTTO||TRATOR 01||||COMBOIO|TANQUE|300||"
                       "|COLETOR A|MOTOR"),
        QStringLiteral("width True"),
    };
    EXPECT_EQ(linhas, esperado) << linhas.join(QLatin1Char('\n')).toStdString();
}

TEST_F(RelatoriosDeColeta, PlanilhaQueNaoPodeSerGravadaDizPorQueENaoDeixaArquivo)
{
    const ListaResumo lista;
    // The folders nao and existe are never created, so the workbook has nowhere to go.
    const QString arquivo = pasta.filePath(QStringLiteral("nao/existe/planilha.xlsx"));
    EXPECT_THROW(gravarPlanilhaColetas(lista, arquivo), Erro);
    EXPECT_FALSE(QFile::exists(arquivo));
}

// Only a regular file is replaced by the workbook: a device, a folder, a
// pipe or a link named as the output stays what it was.
TEST_F(RelatoriosDeColeta, PlanilhaNuncaSubstituiOQueNaoEArquivoComum)
{
    const ListaResumo lista;
    const QString pastaAlvo = pasta.filePath(QStringLiteral("uma-pasta"));
    QDir().mkpath(pastaAlvo);
    const QString canal = pasta.filePath(QStringLiteral("canal"));
    // This must succeed before the loop runs, or the pipe case would test a path that does not
    // exist.
    ASSERT_EQ(::mkfifo(QFile::encodeName(canal).constData(), 0600), 0);
    const QString comum = pasta.filePath(QStringLiteral("comum.xlsx"));
    // The temporary closes at the end of the statement and leaves an empty file. Its size of 0 is
    // what lets the last check show that the workbook was really written.
    QFile(comum).open(QIODevice::WriteOnly);
    const QString ligacao = pasta.filePath(QStringLiteral("ligacao.xlsx"));
    // The link points to a regular file, so following it would find an acceptable target. The
    // refusal has to look at the link itself.
    ASSERT_TRUE(QFile::link(comum, ligacao));
    // A pipe stands for devices: a test must not risk a real one.
    for (const QString& alvo : {pastaAlvo, canal, ligacao}) {
        SCOPED_TRACE(alvo.toStdString());
        const QFileInfo antes(alvo);
        try {
            // No one reads the pipe, so a plain open for writing would block here. A refusal that
            // came only after opening would show up as a hanging test.
            gravarPlanilhaColetas(lista, alvo);
            // This records the failure without leaving the test, so the remaining targets are
            // still tried.
            ADD_FAILURE() << "written";
        } catch (const Erro& e) {
            EXPECT_TRUE(e.mensagem().endsWith(QStringLiteral("não é um arquivo comum: a planilha não foi gravada."))) << e.mensagem().toStdString();
        }
        const QFileInfo depois(alvo);
        EXPECT_TRUE(depois.exists() || depois.isSymLink());
        EXPECT_EQ(depois.isDir(), antes.isDir());
        EXPECT_EQ(depois.isSymLink(), antes.isSymLink());
        EXPECT_EQ(depois.isFile(), antes.isFile());
    }
    // QDir::System also lists pipes and other special files, which QDir::Files alone would pass
    // over. The three targets sit directly in this folder, so a partial file beside them would be
    // seen.
    EXPECT_EQ(QDir(pasta.path()).entryList({QStringLiteral("*.parcial")}, QDir::Files | QDir::System), QStringList{}) << "no partial file left";
    gravarPlanilhaColetas(lista, comum);
    EXPECT_GT(QFileInfo(comum).size(), 0) << "a regular file is replaced";
}

} // namespace
