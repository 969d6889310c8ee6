// The registration reports rendered to PDF on the private MariaDB server and
// read back.
#include "tests/core/query_rows.h"
#include "tests/core/test_database.h"
#include "tests/report/pdf_reading.h"

#include "core/base/errors.h"
#include "core/report/registration_reports.h"
#include "core/report/report.h"

#include <QGuiApplication>

using namespace quarvo;

namespace {

// Prepares a session in unit 1 with a known program version, which the page footers must show, and
// prints registration reports by name. Most tests store a row under unit 2 as well, to see whether
// the report keeps it out.
class RelatoriosDeCadastro : public ComBancoConfigurado {
protected:
    void SetUp() override
    {
        ComBancoConfigurado::SetUp();
        sessao.IdUnidade = 1;
        sessao.VersaoPrograma = QStringLiteral("9.8.7");
        executarTodos(conexao, {"insert into tbunidade (nomeunidade, idempresa) values ('Outra unidade', 1)"});
    }

    // The report of that name written to a PDF; its text as laid out.
    QString imprimir(const QString& nome, int* linhas = nullptr)
    {
        const RelatorioDeCadastro* r = relatorioDeCadastro(nome);
        EXPECT_NE(r, nullptr) << nome.toStdString();
        const Relatorio relatorio = carregarRelatorio(conexao, r->definir(sessao), sessao.VersaoPrograma);
        // The count comes from the loaded report, not from the PDF, so it does not depend on how
        // the text is laid out.
        if (linhas)
            *linhas = relatorio.linhasDeDetalhe();
        // The path stays in the member after the call, so a test can go on to count pages or
        // rasterise the same file. Printing the same name again uses the same path.
        arquivo = pasta.filePath(nome + QStringLiteral(".pdf"));
        EXPECT_TRUE(exportarPdf(relatorio, arquivo));
        return textoDoPdf(arquivo);
    }

    // Each text found after the previous one.
    static void emOrdem(const QString& texto, const QStringList& partes)
    {
        // The search resumes at the end of the last match, so a repeated text needs a second
        // occurrence. A missing part is reported but does not move the position, and the later
        // parts are still checked. A short part such as 1 also matches inside a longer number, so
        // the longer texts around it carry the proof.
        qsizetype desde = 0;
        for (const QString& parte : partes) {
            const qsizetype onde = texto.indexOf(parte, desde);
            EXPECT_GE(onde, 0) << "missing or out of order: " << parte.toStdString() << "\n" << texto.toStdString();
            if (onde >= 0)
                desde = onde + parte.size();
        }
    }

    QString arquivo;
};

TEST_F(RelatoriosDeCadastro, CodigoEDescricaoDaUnidadeEmOrdemDeDescricao)
{
    // These eight reports share one layout and differ in title, table and column names, so one
    // body checks them all. The first column listed is the code and the second the description.
    const struct {
        const char* nome;
        const char* titulo;
        const char* tabela;
        const char* colunas;
    } casos[] = {
        {"operacoes", "Operação", "tboperacao", "idoperacao, descricao"},
        {"tipos-de-material", "Tipo de material", "tbtipomaterial", "idtipomaterial, descricao"},
        {"locais", "Local de operação", "tblocaloperacao", "idlocal, nomelocal"},
        {"compartimentos", "Compartimentos", "tbcompartimento", "idcompartimento, nomecompartimento"},
        {"tipos-de-abastecimento", "Tipo de abastecimento", "tbtipoabastece", "idabastece, descricao"},
        {"tipos-de-veiculo", "Tipos de veículos", "tbtipoveiculo", "idtipoveiculo, descricao"},
        {"tipos-de-oleo", "Tipos de óleos", "tbtipooleo", "idtipooleo, descricao"},
        {"ocorrencias", "Ocorrências", "tbocorrencia", "idocorrencia, descricao"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Codes run against descriptions on purpose: 71 is ZETA and 72 is ALFA. A report sorted by
        // code, or left in insertion order, would put 71 first and fail. Row 73 belongs to unit 2.
        conexao.executarDireto(QStringLiteral("insert into %1 (%2, idunidade) values (71, 'ZETA DA UNIDADE', 1), "
                                              "(72, 'ALFA DA UNIDADE', 1), (73, 'BETA DE OUTRA', 2)")
                                   .arg(QLatin1String(caso.tabela), QLatin1String(caso.colunas)));
        // Starting at -1 keeps a count that was never set from passing for a real one.
        int linhas = -1;
        const QString texto = imprimir(QString::fromLatin1(caso.nome), &linhas);
        // Three rows went in and two belong to the session's unit. The table must therefore hold
        // no other row of unit 1 when the case starts.
        EXPECT_EQ(linhas, 2);
        emOrdem(texto,
                {QString::fromUtf8(caso.titulo), QStringLiteral("Emissão: ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")),
                 QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("72"), QStringLiteral("ALFA DA UNIDADE"), QStringLiteral("71"),
                 QStringLiteral("ZETA DA UNIDADE"), QStringLiteral("Kelvaram Apontamento - Versão: 9.8.7"), QStringLiteral("Página: 1")});
        EXPECT_FALSE(texto.contains(QStringLiteral("BETA DE OUTRA"))) << "only the session unit";
    }
}

TEST_F(RelatoriosDeCadastro, CodigoEDescricaoVazioNaoTemLinhas)
{
    // Nothing is inserted, so this relies on a new database having no operations for unit 1.
    int linhas = -1;
    const QString texto = imprimir(QStringLiteral("operacoes"), &linhas);
    EXPECT_EQ(linhas, 0);
    // The flag tells the plain code and description reports from those with a layout of their own,
    // such as the one for apontadores.
    EXPECT_TRUE(relatorioDeCadastro(QStringLiteral("operacoes"))->codigoEDescricao);
    EXPECT_FALSE(relatorioDeCadastro(QStringLiteral("apontadores"))->codigoEDescricao);
}

TEST_F(RelatoriosDeCadastro, ApontadoresAgrupadosPorTipoEmOrdemDeNome)
{
    // The rows go in as ZULMIRA, BRUNO, ANA, CARLOS with their types mixed, so neither the
    // grouping nor the name order can come from insertion order.
    executarTodos(conexao,
                  {"insert into tbapontador (idapontador, nome, tipo, idunidade) values "
                   "('P3', 'ZULMIRA', 'OPERADOR', 1), ('P1', 'BRUNO', 'APONTADOR', 1), ('P2', 'ANA', 'OPERADOR', 1), "
                   "('P4', 'CARLOS', 'APONTADOR', 1), ('P9', 'DE FORA', 'APONTADOR', 2)"});
    const QString texto = imprimir(QStringLiteral("apontadores"));
    // Código is expected twice because the column titles are repeated under each group.
    emOrdem(texto,
            {QStringLiteral("Relatório de Apontadores"), QStringLiteral("APONTADOR"), QStringLiteral("Código"), QStringLiteral("BRUNO"),
             QStringLiteral("CARLOS"), QStringLiteral("OPERADOR"), QStringLiteral("Código"), QStringLiteral("ANA"), QStringLiteral("ZULMIRA")});
    EXPECT_FALSE(texto.contains(QStringLiteral("DE FORA")));
}

TEST_F(RelatoriosDeCadastro, ColetoresComResponsaveisEContagem)
{
    // Collector 5 exists in both units, while tbresponsavel is filled without a unit. The report
    // has to choose the unit through the collector, or RELOGIO DE OUTRA would appear and the count
    // would not be 2.
    executarTodos(conexao,
                  {"insert into tbapontador (idapontador, nome, tipo, idunidade) values ('P1', 'BRUNO', 'APONTADOR', 1), "
                   "('P2', 'ANA', 'APONTADOR', 1)",
                   "insert into tbcoletor (idcoletor, descricao, idunidade) values (5, 'RELOGIO B', 1), (3, 'RELOGIO A', 1), "
                   "(5, 'RELOGIO DE OUTRA', 2)",
                   "insert into tbresponsavel (idcoletor, idapontador) values (5, 'P1'), (5, 'P2'), (3, 'P1')"});
    const QString texto = imprimir(QStringLiteral("coletores"));
    // Collector 3 comes before 5 although it was inserted later. Under 5, ANA precedes BRUNO
    // although her code P2 follows his P1, so the persons are sorted by name.
    emOrdem(texto,
            {QStringLiteral("ID Coletor"), QStringLiteral("3"), QStringLiteral("RELOGIO A"), QStringLiteral("Responsáveis:"), QStringLiteral("P1"),
             QStringLiteral("BRUNO"), QStringLiteral("5"), QStringLiteral("RELOGIO B"), QStringLiteral("Responsáveis:"), QStringLiteral("ANA"),
             QStringLiteral("BRUNO"), QStringLiteral("Coletores: 2")});
    EXPECT_FALSE(texto.contains(QStringLiteral("RELOGIO DE OUTRA")));
}

TEST_F(RelatoriosDeCadastro, VeiculosPorTipoComIdentificadorEntreColchetes)
{
    // Type 1 is TRATOR and type 2 is CAMINHAO, yet CAMINHAO is expected first: groups follow the
    // description, not the type's number. The ownership codes print as words, CT as Carreteiro and
    // EP as Equipamento próprio.
    executarTodos(conexao,
                  {"insert into tbtipoveiculo (idtipoveiculo, descricao, idunidade) values (1, 'TRATOR', 1), (2, 'CAMINHAO', 1)",
                   "insert into tbveiculo (idveiculo, idtipoveiculo, formapropriedade, nomeveiculo, codigo, idunidade) values "
                   "('T1', 1, 'EP', 'TRATOR AZUL', 10, 1), ('C1', 2, 'CT', 'SCANIA', 20, 1), ('X1', 1, 'EP', 'DE FORA', 30, 2)"});
    const QString texto = imprimir(QStringLiteral("veiculos"));
    // The text extraction folds runs of blanks into one.
    emOrdem(texto,
            {QStringLiteral("Veículos"), QStringLiteral("CAMINHAO"), QStringLiteral("20"), QStringLiteral("[ C1 ]"), QStringLiteral("SCANIA"),
             QStringLiteral("Carreteiro"), QStringLiteral("TRATOR"), QStringLiteral("10"), QStringLiteral("[ T1 ]"), QStringLiteral("TRATOR AZUL"),
             QStringLiteral("Equipamento próprio")});
    EXPECT_FALSE(texto.contains(QStringLiteral("DE FORA")));
    // SQL Server pads char(12) with blanks; they never reach the brackets.
    const ColunaRelatorio identificador = relatorioDeCadastro(QStringLiteral("veiculos"))->definir(sessao).colunas.value(1);
    // C1 with ten trailing blanks fills the twelve characters. The result keeps only the two
    // blanks the format itself puts on either side.
    EXPECT_EQ(identificador.formatar(QStringLiteral("C1          ")), QStringLiteral("[  C1  ]"));
}

TEST_F(RelatoriosDeCadastro, MapasComSeusItensEmOrdem)
{
    // Map 2 is inserted before map 1, and item 2 of map 1 before item 1, so the expected order
    // must come from the report's own sorting.
    executarTodos(conexao,
                  {"insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (2, 'ABASTECER', 'AB', 1), (1, 'INICIAR', 'IT', 1)",
                   "insert into tbmapaaponta (idmapa, ordem, origemcoletor, mensagem, origemdados, idunidade) values "
                   "(1, 2, 'C', 'HODOMETR', 2, 1), (1, 1, 'F', 'VEICULO', 10, 1), (2, 1, 'C', 'OCORREU', 18, 1)"});
    const QString texto = imprimir(QStringLiteral("mapas"));
    // Stored codes appear as words: origin F is Ibutton and C is Teclado, while data origins 10, 2
    // and 18 read Veículos, Hodometro and Ocorrência. VEICULO, item 1, comes before HODOMETR, item
    // 2.
    emOrdem(texto,
            {QStringLiteral("Nº Mapa"), QStringLiteral("1"), QStringLiteral("INICIAR"), QStringLiteral("IT"), QStringLiteral("Ordem"),
             QStringLiteral("Origem Coletor"), QStringLiteral("Mensagem"), QStringLiteral("Origem dos dados"), QStringLiteral("Ibutton"),
             QStringLiteral("VEICULO"), QStringLiteral("Veículos"), QStringLiteral("Teclado"), QStringLiteral("HODOMETR"),
             QStringLiteral("Hodometro"), QStringLiteral("2"), QStringLiteral("ABASTECER"), QStringLiteral("OCORREU"), QStringLiteral("Ocorrência")});
}

TEST_F(RelatoriosDeCadastro, ObjetoDeCustoListaTodasAsUnidades)
{
    // DR-2 belongs to unit 2 and is still expected, since this report does not filter by the
    // session's unit. It goes in first and must print after DR-1.
    executarTodos(conexao,
                  {"insert into tbdiagrama (codarg, descricao, codkelv, idunidade) values ('DR-2', 'BETA', 12, 2), ('DR-1', 'ALFA', 11, 1)"});
    const QString texto = imprimir(QStringLiteral("objetos-de-custo"));
    emOrdem(texto,
            {QStringLiteral("Código a digitar no relógio"), QStringLiteral("DR-1"), QStringLiteral("ALFA"), QStringLiteral("11"),
             QStringLiteral("DR-2"), QStringLiteral("BETA"), QStringLiteral("12")});
}

// The background of detail line k (0-based) of page 1, sampled at the right
// edge of the printable width.
QColor fundoDaLinha(const QImage& pagina, int k, int dpi)
{
    // Pixels per millimetre: 100 dpi gives about 3.94.
    const double mm = dpi / 25.4;
    return pagina.pixelColor(int(198 * mm), int((27 + 4.5 * k + 2.25) * mm));
}

TEST_F(RelatoriosDeCadastro, LinhasAlternamAPartirDoCinzaEmCadaImpressaoEPaginasNumeradas)
{
    QStringList valores;
    // The number is padded to three digits, as in OPERACAO 007, so sorting by description equals
    // sorting by number. At 4.5 mm a line, 130 lines need 585 mm, enough to spill over several
    // pages.
    for (int i = 1; i <= 130; ++i)
        valores << QStringLiteral("(%1, 'OPERACAO %2', 1)").arg(i).arg(i, 3, 10, QLatin1Char('0'));
    conexao.executarDireto(QStringLiteral("insert into tboperacao (idoperacao, descricao, idunidade) values ") + valores.join(QLatin1Char(',')));

    // The second round would fail if the alternation carried its state over from the previous
    // printing instead of starting again at grey.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        imprimir(QStringLiteral("operacoes"));
        const int paginas = paginasDoPdf(arquivo);
        ASSERT_GE(paginas, 3);
        for (int p = 1; p <= paginas; ++p) {
            // Each page is read by itself, so a footer present only on the first or last page
            // would not be enough.
            const QString texto = textoDoPdf(arquivo, p);
            EXPECT_TRUE(texto.contains(QStringLiteral("Página: %1").arg(p))) << p;
            EXPECT_TRUE(texto.contains(QStringLiteral("Kelvaram Apontamento - Versão: 9.8.7"))) << p;
        }
        const QImage pagina = paginaComoImagem(arquivo, 1, 100);
        ASSERT_FALSE(pagina.isNull());
        EXPECT_EQ(fundoDaLinha(pagina, 0, 100), QColor(229, 229, 229));
        EXPECT_EQ(fundoDaLinha(pagina, 1, 100), QColor(Qt::white));
        EXPECT_EQ(fundoDaLinha(pagina, 2, 100), QColor(229, 229, 229));
    }
}

TEST_F(RelatoriosDeCadastro, ApontadoresFicamBrancos)
{
    executarTodos(
        conexao,
        {"insert into tbapontador (idapontador, nome, tipo, idunidade) values ('P1', 'A', 'T', 1), ('P2', 'B', 'T', 1), ('P3', 'C', 'T', 1)"});
    // The returned text is not needed here: the call is made for the PDF it leaves at arquivo.
    imprimir(QStringLiteral("apontadores"));
    const QImage pagina = paginaComoImagem(arquivo, 1, 100);
    // Lines 0 and 1 are the group's header and titles; the persons follow.
    for (int k = 2; k < 5; ++k)
        EXPECT_EQ(fundoDaLinha(pagina, k, 100), QColor(Qt::white)) << k;
}

TEST(Relatorio, ArquivoQueNaoSePodeGravarEErro)
{
    DefinicaoRelatorio d;
    d.titulo = QStringLiteral("X");
    Relatorio r(d, QStringLiteral("1"), QDateTime::currentDateTime());
    // The report gets no rows and no columns before it is closed, so the one page counted next
    // comes from closing it empty.
    r.concluir();
    EXPECT_EQ(r.paginas(), 1) << "an empty report still prints a page";
    // Folders cannot be created under /proc, even by root, so the export fails whatever user runs
    // the tests.
    EXPECT_THROW(exportarPdf(r, QStringLiteral("/proc/nao/relatorio.pdf")), Erro);
}

} // namespace

// The test program has its own main because rendering text and pages needs a QGuiApplication,
// which must exist before the first report and outlive the last test.
int main(int argc, char** argv)
{
    // The platform is chosen before the application object is built, as Qt reads the variable
    // then. Offscreen lets the tests run without a display, and a value already set is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
