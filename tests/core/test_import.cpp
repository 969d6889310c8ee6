// Collection files imported into tbcoleta on the real database.
#include "tests/core/test_database.h"
#include "tests/test_files.h"

#include "core/base/errors.h"
#include "core/collection/import.h"
#include "core/config/system_ini.h"
#include "core/parser/line_reader.h"
#include "core/schema/schema_version.h"
#include "core/session.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace quarvo;

namespace {

// One 40-character line of the flat collection file.
QByteArray linha(const char* tipo, const char* valor, const char* data = "20260302", const char* hora = "0630", const char* terminal = "000123")
{
    // Counted from 1: date at 2 to 9, hour and minute at 10 to 13, seconds fixed at 00, type
    // letter at 20, value at 26 to 33, terminal at 35 to 40. Arguments must keep their widths of
    // 8, 4, 1, 8 and 6, or the fields after them shift.
    return QByteArray(" ") + data + hora + "00 31 " + tipo + "00000" + valor + " " + terminal + "\r\n";
}

// Each test writes a collection file, imports it through importar() or ImportarColeta, and then
// looks at four things: the result, the status lines, the rows of tbcoleta and the files left in
// the folder.
class Importacao : public ComBancoConfigurado {
protected:
    // Lines reported by the imports, in order. They pile up over several imports in one test, so a
    // test that wants those of the last one clears the list first.
    QStringList status;

    void SetUp() override
    {
        // The base comes first: the connection, session and folder used below are its own.
        ComBancoConfigurado::SetUp();
        // With auto-commit off the seed rows need the commit at the end of SetUp; otherwise the
        // rollback of a failed import would take them away too.
        conexao.definirAutoCommit(false);
        sessao.PastaSistema = pasta.path() + QLatin1Char('/');
        // The session's unit. Map 8 below belongs to unit 2, which lets a test import a map that
        // this unit does not have.
        sessao.IdUnidade = 1;
        // The items decide where each value of a record goes, by ordem. Map 3 expects vehicle
        // (origemdados 10), then apontador (11), then hodometer (2); map 5 operation (5), DR (4)
        // and a plain value (0); map 7 a plain value alone.
        executarTodos(conexao,
                      {
                          "insert into tbmapa (idmapa, descricao, tipomapa, idunidade) values (3, 'INICIO', 'IT', 1), (5, 'PRODUCAO', 'PR', 1), (7, "
                          "'OUTROS', 'OU', 1), (8, 'DE OUTRA UNIDADE', 'FT', 2)",
                          "insert into tbmapaaponta (idmapa, ordem, origemcoletor, mensagem, origemdados, idunidade) values "
                          "(3, 1, 'F', 'VEICULO', 10, 1), (3, 2, 'F', 'APONTAD', 11, 1), (3, 3, 'C', 'KM', 2, 1), "
                          "(5, 1, 'C', 'OPERACAO', 5, 1), (5, 2, 'C', 'DR', 4, 1), (5, 3, 'C', 'VALOR', 0, 1), (7, 1, 'C', 'VALOR', 0, 1)",
                          "insert into tbveiculo (idveiculo, formapropriedade, nomeveiculo, codigo, idunidade) values ('A1B2C', 'EP', 'TRATOR 45', "
                          "45, 1), ('0F3E1', 'EP', 'CAMINHAO', null, 1)",
                          "insert into tbapontador (idapontador, nome, tipo, idunidade) values ('12345', 'JOAO', 'APONTADOR', 1)",
                          "insert into tboperacao (idoperacao, descricao, idunidade) values (30, 'COLHEITA', 1)",
                          "insert into tbdiagrama (codarg, descricao, codkelv, idunidade) values ('DR-1', 'TALHAO 1', 12, 1)",
                      });
        conexao.commit();
    }

    // An import usually removes the file, so it is written anew for each one, under the same name.
    QString gravar(const QByteArray& conteudo) { return gravarArquivo(pasta.path(), QStringLiteral("COLETA.txt"), conteudo); }

    // codigo is taken by value, so whatever the import does to it stays in this call and the next
    // one starts from the default again.
    ResultadoImportacao importar(const QByteArray& conteudo, QString codigo = QStringLiteral("000123"))
    {
        return ImportarColeta(gravar(conteudo), conexao, sessao, codigo, [this](const QString& l) { status << l; });
    }

    // The stored rows, one "column=value" list each, in idcoleta order.
    QStringList linhas(const QString& colunas)
    {
        // arg() does not look again at what it inserted, so colunas may hold percent signs, as in
        // date_format(datahora, '%Y-%m-%d').
        return linhasDaConsulta(conexao, QStringLiteral("select %1 from tbcoleta order by idcoleta").arg(colunas), QStringLiteral("null"));
    }

    // A coleta folder that does not exist gives an empty list, the same as an empty one.
    QStringList copias() const { return QDir(pasta.filePath(QStringLiteral("coleta"))).entryList(QDir::Files); }
};

// One record through the three items of map 3: type E with 45 finds the vehicle by its codigo,
// giving A1B2C; 00012345 gives apontador 12345 from its last five digits; 00012000 is stored as
// hodometer 12000. Terminal 000123 becomes collector 123.
TEST_F(Importacao, MapaTresComVeiculoPorCodigoApontadorEHodometro)
{
    const ResultadoImportacao r =
        importar(linha("A", "00000003", "20260302", "0630") + linha("E", "00000045") + linha("F", "00012345") + linha("B", "00012000"));
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Concluida);
    EXPECT_EQ(r.mensagem, QStringLiteral("Coleta concluída"));
    EXPECT_EQ(r.apontamentos, 1);
    EXPECT_EQ(linhas(QStringLiteral("idcoletor, idmapa, tipocoleta, aprovado, idveiculo, idapontador, hodometro, idunidade, "
                                    "date_format(datahora, '%Y-%m-%d %H:%i:%s'), codarg")),
              QStringList{QStringLiteral("123|3|IT|N|A1B2C|12345|12000|1|2026-03-02 06:30:00|null")});
    EXPECT_TRUE(status.contains(QStringLiteral("Encontrei veiculo: 00000045  TRATOR 45")));
    EXPECT_TRUE(status.contains(QStringLiteral("Encontrei apontador: 12345  JOAO")));
    EXPECT_EQ(status.first(), QStringLiteral("Arquivo coletado: ") + pasta.filePath(QStringLiteral("COLETA.txt")));
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("COLETA.txt")))) << "an imported file is consumed";
    // ASSERT, because first() on an empty list is not allowed.
    ASSERT_EQ(copias().size(), 1);
    EXPECT_TRUE(copias().first().startsWith(QStringLiteral("000123"))) << "the backup is named by the collector";
    EXPECT_EQ(r.maximoAnterior, 0);
}

// Here the vehicle comes with type F instead of E and is looked up by its key: the last five
// characters of 0000F3E1 are 0F3E1. Vehicle 0F3E1 has no codigo, so the key is the one way to find
// it.
TEST_F(Importacao, VeiculoLidoDaChaveECincoUltimosDigitos)
{
    importar(linha("A", "00000003") + linha("F", "0000F3E1") + linha("F", "00012345") + linha("B", "00000100"));
    EXPECT_EQ(linhas(QStringLiteral("idveiculo, hodometro")), QStringList{QStringLiteral("0F3E1|100")});
    EXPECT_TRUE(status.contains(QStringLiteral("Encontrei veiculo: 0F3E1  CAMINHAO")));
}

TEST_F(Importacao, CabecalhosSeguidosQuartoValorEColetor123)
{
    // Four headers make three rows. The one of 07:00 has no values; the one of 08:00 has four for
    // a map of three items, so 12999 replaces 12000 as hodometer; map 7 gets 42; the last header
    // has no line after it.
    importar(linha("A", "00000003", "20260302", "0700") + linha("A", "00000003", "20260302", "0800") + linha("E", "00000045") + linha("F", "00012345")
             + linha("B", "00012000") + linha("B", "00012999") + linha("A", "00000007", "20260303", "0900") + linha("B", "00000042")
             + linha("A", "00000003"));
    EXPECT_EQ(linhas(QStringLiteral("idcoletor, idmapa, tipocoleta, idveiculo, idapontador, hodometro, valor")),
              (QStringList{QStringLiteral("123|3|IT|null|null|null|null"), // a header right after another: header columns only
                           QStringLiteral("123|3|IT|A1B2C|12345|12999|null"), // the fourth value reuses the third item
                           QStringLiteral("123|7|OU|null|null|null|42")}))
        << "a header that is the last line starts no row";
}

TEST_F(Importacao, CodigosNaoCadastradosSaoGuardadosComSuaLinha)
{
    // The first record has an unknown operation, 77, and a known DR, 12, which is stored as DR-1.
    // The second has a known operation, 30, and an unknown DR, 99. The third uses map 8 of the
    // other unit.
    importar(linha("A", "00000005") + linha("C", "00000077") + linha("C", "00000012") + linha("C", "00000900") + linha("A", "00000005")
             + linha("C", "00000030") + linha("C", "00000099") + linha("C", "00000901") + linha("A", "00000008") + linha("C", "00000001"));
    // An unknown operation keeps its number, 77, while an unknown DR leaves codarg null.
    EXPECT_EQ(linhas(QStringLiteral("idoperacao, codarg, valor, tipocoleta")),
              (QStringList{QStringLiteral("77|DR-1|900|PR"), QStringLiteral("30|null|901|PR"), QStringLiteral("null|null|1|null")}))
        << "a map of another unit has no items here (values as origin 0) and no type";
    EXPECT_TRUE(status.contains(QStringLiteral("Encontrei operação: 00000077 ")));
    EXPECT_TRUE(status.contains(QStringLiteral("Encontrei operação: 00000030 COLHEITA")));
    EXPECT_TRUE(status.contains(QStringLiteral("Encontrei DR DR-1")));
    // QStringList::contains compares whole lines, so "Encontrei DR DR-1" does not satisfy this
    // check: the unknown DR must give a line that ends after the blank.
    EXPECT_TRUE(status.contains(QStringLiteral("Encontrei DR ")));
}

// An operation code with a letter leaves its column null and is reported, and the record goes on
// to its DR and value. A plain value with a letter stops the import instead, as the next test
// shows.
TEST_F(Importacao, CodigoComLetraEmConsultaSoDaLinhaDeInvalido)
{
    importar(linha("A", "00000005") + linha("C", "0000007A") + linha("C", "00000012") + linha("C", "00000001"));
    EXPECT_EQ(linhas(QStringLiteral("idoperacao, valor")), QStringList{QStringLiteral("null|1")});
    EXPECT_TRUE(status.contains(QStringLiteral("Operação inválida: 0000007A")));
}

// A value that is not a number stops the whole import; a NUL inside one
// ("001\0" "0000") made it read as 1.
TEST_F(Importacao, ValorQueNaoENumeroAbortaSemGuardarNada)
{
    QByteArray comNulo = linha("C", "00100000");
    // Index 28, counted from 0, is the fourth digit of the value, which starts at index 25:
    // 00100000 becomes 001, NUL, 0000.
    comNulo[28] = '\0';
    const struct {
        const char* caso;
        QByteArray linhaRuim;
        QString noTexto;
    } casos[] = {
        {"hexadecimal digit", linha("C", "0000001A"), QStringLiteral("0000001A")},
        {"NUL inside", comNulo, QString::fromUtf8("001\u24000000")},
    };
    // A committed row from before the import. It has to be the one row left afterwards, which
    // shows that the failure undoes the import's own rows and no others.
    conexao.executarDireto(QStringLiteral("insert into tbcoleta (idmapa, idunidade) values (99, 1)"));
    conexao.commit();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Emptied for each case, so that the single copy found below belongs to this one.
        QDir(pasta.filePath(QStringLiteral("coleta"))).removeRecursively();
        try {
            // The first record is good and the second is not: the good one must not stay behind
            // either.
            importar(linha("A", "00000007") + linha("C", "00000010") + linha("A", "00000007") + c.linhaRuim);
            // ADD_FAILURE does not leave the test, so the checks after the try block still run;
            // FAIL would return here.
            ADD_FAILURE() << "the import went through";
        } catch (const Erro& e) {
            EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Falha durante o processo de coleta. A coleta não pode prosseguir.\n"
                                                               "Foi feito um backup do arquivo de coleta em: \n")))
                << e.mensagem().toStdString();
            EXPECT_TRUE(e.mensagem().contains(QStringLiteral("coleta/000123"))) << e.mensagem().toStdString();
            EXPECT_TRUE(e.mensagem().contains(c.noTexto)) << e.mensagem().toStdString();
        }
        EXPECT_EQ(linhas(QStringLiteral("idmapa")), QStringList{QStringLiteral("99")}) << "nothing of the file is stored";
        EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("COLETA.txt"))));
        ASSERT_EQ(copias().size(), 1);
        QFile copia(QDir(pasta.filePath(QStringLiteral("coleta"))).filePath(copias().first()));
        copia.open(QIODevice::ReadOnly);
        // Both sides are byte arrays with a length, so the search goes past the NUL and compares
        // the whole line.
        EXPECT_TRUE(copia.readAll().contains(c.linhaRuim)) << "the backup holds the whole file";
    }
}

// Two files that end the import early with a result, not an Erro. Neither stores a row, yet both
// are moved to the backup folder. In the block layout position 20 holds 0, not the A of a header.
TEST_F(Importacao, PrimeiraLinhaEmBrancoEArquivoDeBlocos)
{
    struct Caso {
        const char* nome;
        QByteArray conteudo;
        ResultadoImportacao::Fim fim;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"blank first line", "   \r\n" + linha("A", "00000003"), ResultadoImportacao::Fim::SemDados, "Não existem dados para serem coletados."},
        {"block layout", " 18991230143000 31 000000A00012  303030313233\r\n", ResultadoImportacao::Fim::NaoEApontamento,
         "Este coletor não é coletor de apontamento!\nA coleta não pode prosseguir."},
    };
    for (const Caso& c : casos) {
        const ResultadoImportacao r = importar(c.conteudo);
        EXPECT_EQ(r.fim, c.fim) << c.nome;
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem)) << c.nome;
        EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("COLETA.txt")))) << c.nome << ": moved to the backup folder";
    }
    EXPECT_TRUE(linhas(QStringLiteral("idcoleta")).isEmpty());
    // At least one copy for each of the two cases.
    EXPECT_GE(copias().size(), 2);
}

// The code given to importar() is a valid 000123, so the refusal comes from the 00A123 in the
// file's first line. The file stays where it was and can be imported again.
TEST_F(Importacao, CodigoDeColetorNaoNumericoDeixaOArquivo)
{
    const ResultadoImportacao r = importar(linha("A", "00000003", "20260302", "0630", "00A123") + linha("B", "00000001"));
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::CodigoInvalido);
    EXPECT_EQ(r.mensagem, QStringLiteral("Favor verificar o código do coletor, pois o número é inválido!"));
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("COLETA.txt"))));
    EXPECT_TRUE(linhas(QStringLiteral("idcoleta")).isEmpty());
}

TEST_F(Importacao, SemCopiaDeSegurancaNadaAcontece)
{
    // A file of that name keeps the folder from being created, so the copy cannot be made. The
    // import must stop before it stores anything or removes the original, which would be the last
    // copy.
    QFile bloqueio(pasta.filePath(QStringLiteral("coleta")));
    bloqueio.open(QIODevice::WriteOnly); // a file where the folder should be
    bloqueio.close();
    EXPECT_THROW(importar(linha("A", "00000003") + linha("B", "00000001")), Erro);
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("COLETA.txt"))));
    EXPECT_TRUE(linhas(QStringLiteral("idcoleta")).isEmpty());
}

TEST_F(Importacao, FinsDeLinhaCrLfOuCrSoImportamOMesmo)
{
    const QByteArray crlf = linha("A", "00000003", "20260302", "0630") + linha("E", "00000045") + linha("F", "00012345") + linha("B", "00012000");
    const struct {
        const char* caso;
        QByteArray conteudo;
    } casos[] = {
        {"CR LF", crlf},
        {"LF", QByteArray(crlf).replace("\r\n", "\n")},
        {"CR", QByteArray(crlf).replace("\r\n", "\r")},
        {"CR sem o ultimo", QByteArray(crlf).replace("\r\n", "\r").chopped(1)},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // Each case starts with an empty table; rows left by the one before would make the same
        // record count as already imported.
        conexao.executarDireto(QStringLiteral("delete from tbcoleta"));
        conexao.commit();
        const ResultadoImportacao r = importar(caso.conteudo);
        EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Concluida);
        EXPECT_EQ(r.apontamentos, 1);
        EXPECT_EQ(linhas(QStringLiteral("idveiculo, idapontador, hodometro")), QStringList{QStringLiteral("A1B2C|12345|12000")});
    }
}

// Imports within one second would give their copies the same time in the name, so each copy needs
// a name of its own. The later three bring the same bytes again, and a file already imported is
// still copied.
TEST_F(Importacao, CopiasDoMesmoSegundoNaoSeSobrepoem)
{
    for (int i = 0; i < 4; ++i)
        importar(linha("A", "00000003") + linha("E", "00000045"));
    QStringList nomes = copias();
    EXPECT_EQ(nomes.size(), 4) << nomes.join(QLatin1Char(',')).toStdString();
    for (const QString& n : nomes)
        EXPECT_TRUE(n.startsWith(QStringLiteral("000123"))) << n.toStdString();
}

// The code is passed empty, so the import has to take it from the file. It may begin the copy's
// name when it is six digits; one with slashes would turn the name into a path that leads out of
// coleta/.
TEST_F(Importacao, CodigoDoArquivoSoNomeiaACopiaComSeisDigitos)
{
    const struct {
        const char* codigo;
        // Whether the name of the new copy has to begin with the code.
        bool noNome;
    } casos[] = {{"000777", true}, {"../../", false}, {"/tmp/Z", false}, {"12 345", false}, {"ABCDEF", false}};
    QDir fora(pasta.path());
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.codigo);
        // The copies of earlier cases are taken out of the list below, which leaves the ones this
        // import made.
        const QStringList antes = copias();
        // A block-layout line (position 20 is not "A") whose positions 35 to 40 hold the code.
        importar(" 18991230143000 31 " + QByteArray(15, '0') + QByteArray(caso.codigo) + "\r\n", QString());
        QStringList novas = copias();
        for (const QString& a : antes)
            novas.removeOne(a);
        ASSERT_FALSE(novas.isEmpty()) << "the copies stay in coleta/";
        // escape() makes the dots of ../../ match as plain dots; unescaped, each would match any
        // character. The check fails both when a code is wrongly used and when 000777 is not.
        EXPECT_EQ(!novas.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(QString::fromLatin1(caso.codigo)))).isEmpty(),
                  caso.noNome)
            << novas.join(QLatin1Char(',')).toStdString();
    }
    EXPECT_TRUE(fora.entryList({QStringLiteral("*.txt")}, QDir::Files).filter(QStringLiteral("18")).isEmpty()) << "nothing written beside coleta/";
    // Where a copy named by the code /tmp/Z would have gone if the code were used as a path.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/Z") + QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd"))));
}

// Day comes before month, and missing seconds count as 0. An impossible part spoils the whole
// value: 31/02 loses its 10:00 as well, and hour 25 its date, and both give 30/12/1899 at
// midnight.
TEST(TextoParaDataHora, DigitosComoDiaMesAnoHoraMinutoSegundo)
{
    EXPECT_EQ(TextoParaDataHora(QStringLiteral("05/03/2010 14:30")), QDateTime(QDate(2010, 3, 5), QTime(14, 30)));
    EXPECT_EQ(TextoParaDataHora(QStringLiteral("31/12/2026 23:59:58")), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)));
    EXPECT_EQ(TextoParaDataHora(QStringLiteral("31/02/2026 10:00")), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_EQ(TextoParaDataHora(QStringLiteral("05/03/2010 25:00")), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
}

// Lines end at LF, CR or CR LF, also where a line end or a line spans the
// reader's 1 MB blocks.
TEST(LeitorDeLinhas, FinsDeLinhaMesmoNaDivisaDosBlocos)
{
    // Has to match the size of the reader's blocks, 1048576 bytes; with another size the cases
    // below would no longer fall on a block's edge.
    const qsizetype bloco = 1 << 20;
    // One byte short of a block, so the next byte is the last of the first block. In "CR LF
    // dividido" that is the CR, and the LF opens the second block; the two must still count as one
    // line end, with no empty line between.
    const QByteArray ate = QByteArray(bloco - 1, 'x');
    const struct {
        const char* nome;
        QByteArray texto;
        QStringList linhas;
    } casos[] = {
        {"vazio", "", {}},
        {"so um LF", "\n", {""}},
        {"CR no fim", "a\r", {"a"}},
        {"sem fim de linha", "a\nb", {"a", "b"}},
        {"os tres", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"CR LF dividido", ate + "\r\ny", {QString::fromLatin1(ate), "y"}},
        {"CR e LF na divisa", ate + "\r\r\ny", {QString::fromLatin1(ate), "", "y"}},
        {"CR na divisa e fim", ate + "\r", {QString::fromLatin1(ate)}},
        {"linha maior que um bloco", QByteArray(3 * bloco, 'z') + "\nfim\n", {QString(3 * bloco, QLatin1Char('z')), "fim"}},
    };
    for (const auto& caso : casos) {
        // QBuffer takes a pointer to an array it may change, and the cases are const, so it gets a
        // copy.
        QByteArray texto = caso.texto;
        QBuffer arquivo(&texto);
        arquivo.open(QIODevice::ReadOnly);
        LeitorDeLinhas leitor(arquivo);
        QStringList lidas;
        // temLinha() is asked before each tomar(). A line end at the end of the file must not
        // announce one more, empty line.
        while (leitor.temLinha())
            lidas << leitor.tomar();
        EXPECT_EQ(lidas, caso.linhas) << caso.nome;
    }
}

} // namespace

namespace {

TEST_F(Importacao, ArquivoGrandeGravadoEmLotesCompletoENaOrdem)
{
    QByteArray conteudo;
    // The values run from 00000000 to 00004099, so a lost, doubled or misplaced record shows in
    // the checks. constData() stays valid until linha() has copied it into its result.
    for (int i = 0; i < 4100; ++i)
        conteudo += linha("A", "00000007") + linha("B", QByteArray::number(i).rightJustified(8, '0').constData());
    const ResultadoImportacao r = importar(conteudo);
    EXPECT_EQ(r.apontamentos, 4100);
    // valor + 0 makes MySQL compare numbers; as text, 999 would come after 4099 and be the
    // maximum.
    QSqlQuery q = conexao.executar(QStringLiteral("select count(*), min(valor + 0), max(valor + 0), count(distinct datahoracoleta) from tbcoleta"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 4100);
    EXPECT_EQ(q.value(1).toInt(), 0);
    EXPECT_EQ(q.value(2).toInt(), 4099);
    EXPECT_EQ(q.value(3).toInt(), 1) << "one collection moment for the whole file";
    // The highest idcoleta holds the last value of the file, so the batches were written in file
    // order.
    QSqlQuery ultima = conexao.executar(QStringLiteral("select valor from tbcoleta order by idcoleta desc limit 1"));
    ASSERT_TRUE(ultima.next());
    EXPECT_EQ(ultima.value(0).toString(), QStringLiteral("4099"));
}

} // namespace

namespace {

TEST_F(Importacao, ValorGrandeDemaisParaAColunaDesfazTudoComATextoDoServidor)
{
    // Three characters hold the first record's 100 but not the second's 12000, so the server
    // refuses a row after a good one and both have to go.
    conexao.executarDireto(QStringLiteral("alter table tbcoleta modify hodometro varchar(3)"));
    try {
        importar(linha("A", "00000003") + linha("E", "00000045") + linha("F", "00012345") + linha("B", "00000100") + linha("A", "00000003")
                 + linha("E", "00000045") + linha("F", "00012345") + linha("B", "00012000"));
        FAIL() << "a value longer than its column was accepted";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("Mensagem: "))) << e.mensagem().toStdString();
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("hodometro"))) << "the server's own text names the column";
    }
    EXPECT_TRUE(linhas(QStringLiteral("idcoleta")).isEmpty()) << "nothing of the file is stored";
    EXPECT_EQ(copias().size(), 1) << "the backup copy stays";
}

} // namespace

namespace {

// Two checks are at work. The file's digest refuses a second import of the same bytes; when that
// is overridden, each record is still compared with the stored ones, and the repeated ones are
// left out.
TEST_F(Importacao, MesmoArquivoDuasVezesERecusadoEForcarNaoDobraOsApontamentos)
{
    const QByteArray arquivo = linha("A", "00000003", "20260302", "0630") + linha("E", "00000045") + linha("F", "00012345") + linha("B", "00012000")
        + linha("A", "00000007", "20260302", "0700") + linha("B", "00000042");
    const ResultadoImportacao primeira = importar(arquivo);
    ASSERT_EQ(primeira.fim, ResultadoImportacao::Fim::Concluida);
    ASSERT_EQ(primeira.apontamentos, 2);
    // Read in the format of the message, down to the minute, so the text expected below can be
    // built from it.
    const QString quando = linhasDaConsulta(conexao, QStringLiteral("select date_format(datahora, '%d/%m/%Y %H:%i') from tbcoletaarquivo")).value(0);
    // One row for the file: unit 1, collector 123, two records and a digest of 64 characters.
    EXPECT_EQ(linhasDaConsulta(conexao, QStringLiteral("select idunidade, idcoletor, registros, length(digest) from tbcoletaarquivo")),
              QStringList{QStringLiteral("1|123|2|64")});

    const ResultadoImportacao segunda = importar(arquivo);
    EXPECT_EQ(segunda.fim, ResultadoImportacao::Fim::JaImportado);
    EXPECT_EQ(segunda.mensagem, QStringLiteral("Este arquivo já foi importado em %1.").arg(quando));
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("COLETA.txt")))) << "moved away like a finished import";
    EXPECT_EQ(copias().size(), 2);
    EXPECT_EQ(linhas(QStringLiteral("count(*)")), QStringList{QStringLiteral("2")});

    status.clear();
    QString codigo = QStringLiteral("000123");
    // Called directly because importar() does not pass the last argument; true imports the file
    // although its digest is known.
    const ResultadoImportacao forcada = ImportarColeta(
        gravar(arquivo), conexao, sessao, codigo, [this](const QString& l) { status << l; }, true);
    EXPECT_EQ(forcada.fim, ResultadoImportacao::Fim::Concluida);
    EXPECT_EQ(forcada.apontamentos, 0);
    EXPECT_EQ(forcada.repetidos, 2);
    EXPECT_TRUE(status.contains(QStringLiteral("Apontamento já importado: 02/03/2026 06:30 mapa 3"))) << status.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("Apontamentos já importados: 2")));
    EXPECT_EQ(linhas(QStringLiteral("count(*)")), QStringList{QStringLiteral("2")});
}

TEST_F(Importacao, TerminalColetadoDeNovoSoGravaOQueENovo)
{
    const QByteArray antigo = linha("A", "00000007", "20260302", "0700") + linha("B", "00000042");
    importar(antigo + linha("A", "00000007", "20260302", "0800") + linha("B", "00000050"));
    // The record of 08:00 was ignored by a supervisor: it is stored again.
    conexao.executarDireto(QStringLiteral("update tbcoleta set ignorado = 'S' where valor = '50'"));
    // Committed, so the ignored mark stands on its own and does not depend on how the import ends
    // its transaction.
    conexao.commit();
    status.clear();
    // The erase failed: the next collection brings the old records again,
    // twice the same new one (lines of one file are never compared), and one
    // that differs only in its value.
    const ResultadoImportacao r =
        importar(antigo + linha("A", "00000007", "20260302", "0800") + linha("B", "00000050") + linha("A", "00000007", "20260302", "0700")
                 + linha("B", "00000043") + linha("A", "00000007", "20260303", "0900") + linha("B", "00000001")
                 + linha("A", "00000007", "20260303", "0900") + linha("B", "00000001"));
    // Five records come in. 07:00 with 42 is already stored and counts as repeated; 08:00 with 50
    // finds just an ignored row, 07:00 has a new value, 43, and the two of 09:00 are new, so four
    // are stored.
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Concluida);
    EXPECT_EQ(r.repetidos, 1);
    EXPECT_EQ(r.apontamentos, 4);
    EXPECT_TRUE(status.contains(QStringLiteral("Apontamento já importado: 02/03/2026 07:00 mapa 7")));
    EXPECT_EQ(linhas(QStringLiteral("valor")),
              (QStringList{QStringLiteral("42"), QStringLiteral("50"), QStringLiteral("50"), QStringLiteral("43"), QStringLiteral("1"),
                           QStringLiteral("1")}));
}

// Records appended to the file while it is imported: what was copied is
// stored, and the file, which holds more, is kept and named.
TEST_F(Importacao, ArquivoQueMudouDuranteAImportacaoEMantido)
{
    // The written return type makes the lambda return a finished QByteArray, not an expression
    // over temporaries, should Qt's string builder be switched on.
    const auto apontamento = [](const char* hora, const char* km) -> QByteArray {
        return linha("A", "00000003", "20260302", hora) + linha("E", "00000045") + linha("F", "00012345") + linha("B", km);
    };
    const QString arquivo = gravar(apontamento("0700", "00012000"));
    bool acrescentou = false;
    QString codigo = QStringLiteral("000123");
    // The rows are read from the copy: a status line of the reading comes after it.
    const ResultadoImportacao r = ImportarColeta(arquivo, conexao, sessao, codigo, [&](const QString& l) {
        // Writes once, at the first line that reports something found; without the flag each later
        // one would add another record.
        if (acrescentou || !l.startsWith(QStringLiteral("Encontrei")))
            return;
        // f is closed when the callback returns, so the added lines are on disk before the import
        // goes on.
        QFile f(arquivo);
        acrescentou = f.open(QIODevice::Append) && f.write(apontamento("0800", "00012100")) > 0;
    });
    // Without the added record the checks below would say nothing about a file that changed.
    ASSERT_TRUE(acrescentou);
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Concluida);
    // Holds the path when the file is kept, and is empty when it was deleted.
    EXPECT_EQ(r.originalMantido, arquivo);
    EXPECT_TRUE(QFile::exists(arquivo));
    EXPECT_EQ(linhas(QStringLiteral("hodometro")), QStringList{QStringLiteral("12000")});
    EXPECT_TRUE(mensagemOriginalMantido(arquivo).contains(arquivo));

    // Imported again, it stores only what was appended.
    const ResultadoImportacao deNovo = ImportarColeta(arquivo, conexao, sessao, codigo, [](const QString&) {});
    // The longer file has another digest, so it is not refused as already imported; of its two
    // records the one of 07:00 is repeated and the one of 08:00 is stored.
    EXPECT_EQ(deNovo.fim, ResultadoImportacao::Fim::Concluida);
    EXPECT_EQ(deNovo.repetidos, 1);
    EXPECT_TRUE(deNovo.originalMantido.isEmpty());
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_EQ(linhas(QStringLiteral("hodometro")), (QStringList{QStringLiteral("12000"), QStringLiteral("12100")}));
}

// Touched while imported but holding the same bytes: deleted as usual.
TEST_F(Importacao, ArquivoSoTocadoDuranteAImportacaoEApagado)
{
    // The counterpart of the test before: the content decides, not the modification time.
    const QString arquivo = gravar(linha("A", "00000003") + linha("E", "00000045") + linha("F", "00012345") + linha("B", "00012000"));
    bool tocou = false;
    QString codigo = QStringLiteral("000123");
    const ResultadoImportacao r = ImportarColeta(arquivo, conexao, sessao, codigo, [&](const QString& l) {
        if (tocou || !l.startsWith(QStringLiteral("Encontrei")))
            return;
        QFile f(arquivo);
        // setFileTime needs an open file. A minute ahead makes the new time differ from the old
        // one, however coarse the file system's clock.
        tocou = f.open(QIODevice::ReadWrite) && f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    });
    ASSERT_TRUE(tocou);
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Concluida);
    EXPECT_TRUE(r.originalMantido.isEmpty());
    EXPECT_FALSE(QFile::exists(arquivo));
}

// A stream that never carried a date gives every record 30/12/1899: records
// of different days at one time of day look alike and are all stored.
TEST_F(Importacao, ApontamentosSemDataNuncaSaoTidosPorRepetidos)
{
    const QByteArray semData = linha("A", "00000007", "18991230", "0700") + linha("B", "00000042");
    importar(semData);
    // The record stands twice here, so the file differs from the first and is not refused as a
    // whole. Both are stored although an equal row exists, which makes three with the first
    // import.
    const ResultadoImportacao r = importar(semData + linha("A", "00000007", "18991230", "0700") + linha("B", "00000042"));
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Concluida);
    EXPECT_EQ(r.repetidos, 0);
    EXPECT_EQ(r.apontamentos, 2);
    EXPECT_EQ(linhas(QStringLiteral("date_format(datahora, '%Y-%m-%d %H:%i'), valor")), QStringList(3, QStringLiteral("1899-12-30 07:00|42")));
}

// Without the unique key of the imported files the import would not be
// safe with others at once: it refuses before touching the file.
TEST_F(Importacao, SemAChaveDosArquivosNadaEImportadoEOArquivoFica)
{
    // Run outside a transaction because MySQL commits on its own when an index is dropped.
    conexao.executarForaDeTransacao(QStringLiteral("drop index %1 on tbcoletaarquivo").arg(ChaveDosArquivos));
    try {
        importar(linha("A", "00000007") + linha("B", "00000042"));
        ADD_FAILURE() << "imported without the key";
    } catch (const Erro& erro) {
        // The message is built from the connection, so the GRANT statement in it names the
        // database and user at hand and can be run as it stands.
        EXPECT_EQ(erro.mensagem(), mensagemSemGuardaDosArquivos(conexao));
        EXPECT_TRUE(erro.mensagem().contains(
            QStringLiteral("GRANT CREATE, INDEX, DELETE ON `%1`.* TO '%2'@'%';").arg(banco.nome(), servidorDeTeste().usuario)))
            << erro.mensagem().toStdString();
    }
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("COLETA.txt"))));
    // No copy either: the refusal comes before the backup step, so the same file can be imported
    // once the key is back.
    EXPECT_TRUE(copias().isEmpty());
    EXPECT_TRUE(linhas(QStringLiteral("idcoleta")).isEmpty());
}

} // namespace
