// The field program's files: the BACKUP/ names and their listing, the port
// settings of sistema.ini, and the date in words of its lists.
#include "tests/file_size_limit.h"
#include "tests/test_files.h"

#include "core/base/files/file_writing.h"
#include "core/base/ini_file.h"
#include "core/base/text/dates.h"
#include "fieldutil/backup_files.h"
#include "fieldutil/field_settings.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

using namespace fieldcol;

namespace {

// Compares the whole string, so spacing counts. Two spaces follow both the five-letter "Março" and
// the eight-letter "Dezembro", which makes them a fixed part of the text and not padding to a
// column width. The day keeps its leading zero: 5 gives "05".
TEST(DataPorExtensoHora, ComoAsListasMostram)
{
    EXPECT_EQ(quarvo::DataPorExtensoHora(QDateTime(QDate(2010, 3, 5), QTime(14, 30, 5))), QStringLiteral("Sexta, 05 de Março  de 2010 as 14:30:05"));
    EXPECT_EQ(quarvo::DataPorExtensoHora(QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59))),
              QStringLiteral("Domingo, 13 de Dezembro  de 2026 as 23:59:59"));
}

TEST(NomesDeBackup, SoOsQueSeguemOPadrao)
{
    // The stamp is year, month, day, hour, minute and second, 14 digits run together, and the
    // result has no extension.
    EXPECT_EQ(nomeDeBackup(QStringLiteral("000123"), QDateTime(QDate(2010, 3, 5), QTime(14, 30, 5))), QStringLiteral("000123_20100305143005"));
    // A folder in front and a "_2" after the stamp are both accepted. The path does not exist, so
    // the answer has to come from the name alone.
    const std::optional<ColetaGuardada> comSufixo = lerNomeDeBackup(QStringLiteral("/x/BACKUP/000123_20100305143005_2.APO"));
    ASSERT_TRUE(comSufixo);
    EXPECT_EQ(comSufixo->coletor, QStringLiteral("000123"));
    EXPECT_EQ(comSufixo->momento, QDateTime(QDate(2010, 3, 5), QTime(14, 30, 5)));
    // One reason for refusal each: no stamp at all, a stamp of 13 digits, 30 February, and a
    // letter in the fourteenth place. The third has the right shape, so the date itself must be
    // checked as well as the digits.
    for (const char* nome : {"000123.APO", "000123_2010030514300.APO", "000123_20100230143005.APO", "000123_2010030514300x.apo"})
        EXPECT_FALSE(lerNomeDeBackup(QString::fromLatin1(nome))) << nome;
    EXPECT_EQ(codigoComZeros(QStringLiteral("123")), QStringLiteral("000123"));
    // An empty code stays empty instead of becoming "000000", because an empty collector in
    // FiltroColetas means every collector.
    EXPECT_EQ(codigoComZeros(QString()), QString());
}

class ListaDeColetas : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test lists its own folder, which is
    // deleted with the fixture.
    QTemporaryDir pasta;

    void SetUp() override
    {
        const QString backup = pastaDeBackup(pasta.path());
        QDir().mkpath(backup);
        // The stamps sit on both sides of the period 1 to 10 March: 20260301000000 and
        // 20260310235959 are its first and last seconds, 20260228235959 and 20260311000000 fall
        // one second outside. The last three names must not be listed: wrong extension, no code or
        // stamp, and month 13 with day 40.
        for (const char* nome : {"000123_20260310235959.APO", "000123_20260311000000.apo", "000123_20260301000000.APO", "000123_20260228235959.APO",
                                 "000456_20260305120000.APO", "000456_20260305120000.txt", "lixo.APO", "000123_20261340000000.APO"})
            gravarArquivo(backup, QString::fromLatin1(nome), "x");
        QDir(backup).mkpath(QStringLiteral("sub"));
        // This name is valid and its date lies inside the periods tested below, so a listing that
        // went down into subfolders would show it and break the expected lists.
        gravarArquivo(QDir(backup).filePath(QStringLiteral("sub")), QStringLiteral("000123_20260305120000.APO"), "x");
    }

    QStringList nomes(const FiltroColetas& filtro) const
    {
        QStringList n;
        // Names are taken in the order coletasGuardadas returns them, so the comparisons below
        // check the order as well as the selection.
        for (const ColetaGuardada& c : coletasGuardadas(pasta.path(), filtro))
            n << QFileInfo(c.caminho).fileName();
        return n;
    }
};

TEST_F(ListaDeColetas, PeriodoInclusiveOsDiasInteirosDasPontas)
{
    // The collector sorts before the time: 000456 of 5 March comes after 000123 of 10 March.
    EXPECT_EQ(nomes({QString(), QDate(2026, 3, 1), QDate(2026, 3, 10)}),
              (QStringList{QStringLiteral("000123_20260301000000.APO"), QStringLiteral("000123_20260310235959.APO"),
                           QStringLiteral("000456_20260305120000.APO")}));
    EXPECT_EQ(nomes({QString(), QDate(2026, 3, 11), QDate(2026, 3, 11)}), QStringList{QStringLiteral("000123_20260311000000.apo")})
        << "lower-case .apo is listed too";
}

TEST_F(ListaDeColetas, FiltroPorColetor)
{
    EXPECT_EQ(nomes({QStringLiteral("000456"), QDate(2026, 1, 1), QDate(2026, 12, 31)}), QStringList{QStringLiteral("000456_20260305120000.APO")});
    // The filter does not pad the code, so "456" does not find 000456. Whoever fills in the filter
    // has to call codigoComZeros first.
    EXPECT_TRUE(nomes({QStringLiteral("456"), QDate(2026, 1, 1), QDate(2026, 12, 31)}).isEmpty()) << "codes compare as written";
}

TEST_F(ListaDeColetas, EscolhidosNaOrdemDadaSemFiltro)
{
    const QString backup = pastaDeBackup(pasta.path());
    // This order is the reverse of what the folder listing gives, so a function that sorted its
    // result would fail here.
    const QStringList caminhos = {QDir(backup).filePath(QStringLiteral("000456_20260305120000.APO")),
                                  QDir(backup).filePath(QStringLiteral("000123_20260228235959.APO"))};
    const QList<ColetaGuardada> linhas = coletasDosCaminhos(caminhos);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0].coletor, QStringLiteral("000456"));
    EXPECT_EQ(linhas[1].caminho, caminhos[1]);
}

TEST(CopiaConferida, DiscoCheioDizOMotivoENaoSubstituiODestino)
{
    QTemporaryDir pasta;
    const QString origem = gravarArquivo(pasta.path(), QStringLiteral("COLETA.txt"), QByteArray(10000, 'r'));
    const QString destino = gravarArquivo(pasta.path(), QStringLiteral("antes.apo"), "anterior");
    // The same source is first copied without a limit, which shows that the failure below comes
    // from the limit. An empty string means success; otherwise the result is the reason.
    EXPECT_EQ(quarvo::copiarConferindo(origem, QDir(pasta.path()).filePath(QStringLiteral("nova.apo"))), QString());
    QString motivo;
    {
        // The 10000 bytes of the source do not fit in 4096, so the write fails partway. The inner
        // block destroys the limiter before the results are checked.
        LimiteDeTamanho disco(4096);
        motivo = quarvo::copiarConferindo(origem, destino);
    }
    EXPECT_EQ(motivo, QStringLiteral("File too large"));
    QFile f(destino);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The old content must survive a failed copy, so the destination cannot be truncated or
    // replaced until all the new bytes are written.
    EXPECT_EQ(f.readAll(), QByteArray("anterior"));
}

TEST(CopiaConferida, ResumoEhOSha256DoConteudo)
{
    // Digests already stored by earlier imports must keep matching: the
    // value is the plain SHA-256 of the bytes, across block boundaries too.
    QTemporaryDir pasta;
    // An empty file, a short one, and one of 3145728 + 17 = 3145745 bytes, whose end does not fall
    // on a power-of-two block boundary.
    for (const qsizetype tamanho : {qsizetype(0), qsizetype(5), qsizetype(3 << 20) + 17}) {
        QByteArray conteudo(tamanho, Qt::Uninitialized);
        // The pattern repeats every 251 bytes, a prime length, so it does not line up with
        // power-of-two blocks and a block skipped or read twice changes the digest.
        for (qsizetype i = 0; i < tamanho; ++i)
            conteudo[i] = char(i * 31 % 251);
        const QString origem = gravarArquivo(pasta.path(), QStringLiteral("COLETA.txt"), conteudo);
        QByteArray resumo;
        // From the second size on, copia.apo already exists, so this also covers replacing an
        // earlier copy.
        EXPECT_EQ(quarvo::copiarConferindo(origem, QDir(pasta.path()).filePath(QStringLiteral("copia.apo")), &resumo), QString());
        EXPECT_EQ(resumo, QCryptographicHash::hash(conteudo, QCryptographicHash::Sha256)) << tamanho;
    }
}

TEST(PortasDoCampo, ListaFixaNaoEscolheNenhuma)
{
    QTemporaryDir pasta;
    gravarArquivo(pasta.path(), QStringLiteral("sistema.ini"), "[CONFIG]\r\nLISTASERIAIS=0\r\nQTDEPORTAS=2\r\nPORTA=2\r\n");
    const quarvo::ArquivoIni ini = abrirSistemaIni(pasta.path());
    const ConfiguracaoPortas c = lerConfiguracaoPortas(ini);
    const QStringList portas = portasParaEscolher(c, pasta.path());
    EXPECT_EQ(portas, (QStringList{QStringLiteral("COM1"), QStringLiteral("COM2")}));
    // COM2 is in the list and PORTA is 2, yet no row is chosen: with LISTASERIAIS=0 the result is
    // -1 and the saved number is available through c.porta alone.
    EXPECT_EQ(linhaDaPorta(portas, c), -1);
    EXPECT_EQ(c.porta, 2);
}

TEST(PortasDoCampo, ListaDoSistemaEscolheAPortaGravadaComTodosOsDigitos)
{
    QTemporaryDir pasta;
    // COMX has no number after COM, so it must be left out of the list, while the other two
    // entries are offered as ports.
    gravarArquivo(pasta.path(), QStringLiteral("vantilink.ini"), "[PORTAS]\nCOM10=/dev/pts/90\nCOM3=/dev/pts/91\nCOMX=/dev/pts/92\n");
    // The desktop program's spelling in the same folder is the same file.
    gravarArquivo(pasta.path(), QStringLiteral("SISTEMA.INI"), "[config]\r\nporta=10\r\n");
    quarvo::ArquivoIni ini = abrirSistemaIni(pasta.path());
    EXPECT_EQ(QFileInfo(ini.caminho()).fileName(), QStringLiteral("SISTEMA.INI"));
    const ConfiguracaoPortas c = lerConfiguracaoPortas(ini);
    // The file has no LISTASERIAIS key, so this is the default. The lower-case section and key
    // names are found too.
    EXPECT_TRUE(c.listaSeriais);
    const QStringList portas = portasParaEscolher(c, pasta.path());
    // Checked with contains and not as a whole list, so other ports present on the machine do not
    // matter.
    EXPECT_TRUE(portas.contains(QStringLiteral("COM3")) && portas.contains(QStringLiteral("COM10")));
    EXPECT_FALSE(portas.contains(QStringLiteral("COMX")));
    // The row can be -1, which must stop the test before it is used as an index.
    ASSERT_GE(linhaDaPorta(portas, c), 0);
    EXPECT_EQ(portas[linhaDaPorta(portas, c)], QStringLiteral("COM10"));

    gravarPorta(ini, 3);
    // Opens the file again, so the 3 has to come from disk and not from the object that wrote it.
    EXPECT_EQ(lerConfiguracaoPortas(abrirSistemaIni(pasta.path())).porta, 3);
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files).filter(QStringLiteral(".ini"), Qt::CaseInsensitive),
              (QStringList{QStringLiteral("SISTEMA.INI"), QStringLiteral("vantilink.ini")}))
        << "no second settings file";
}

} // namespace
