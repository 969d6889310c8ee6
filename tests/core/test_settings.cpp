// SISTEMA.INI as the original program wrote it, and Base64 credentials.
#include "core/base/errors.h"
#include "core/base/ini_file.h"
#include "core/base/text/base64.h"
#include "core/config/system_ini.h"
#include "core/session.h"
#include "tests/file_size_limit.h"
#include "tests/test_files.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quarvo;

namespace {

// Feeds known text to the settings reader and writer and to the Base64 and date converters, and
// compares what comes out with fixed values. The INI cases share a fixture whose temporary folder
// is new for each test: a case writes raw bytes there, opens them through abrirSistemaIni or
// ArquivoIni, then checks the typed fields or the bytes left on disk. Comparing raw bytes is what
// catches a changed key spelling, order or line ending. The converter cases need no folder and
// walk tables of input and expected output.
class Ini : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    QString caminho() const { return pasta.filePath(QStringLiteral("SISTEMA.INI")); }
    void escrever(const QByteArray& conteudo) { gravarArquivo(pasta.path(), QStringLiteral("SISTEMA.INI"), conteudo); }
    QByteArray conteudo() const
    {
        QFile f(caminho());
        // A file that cannot be opened gives the same empty array as an empty file, so absence has
        // to be checked with QFile::exists.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(Ini, ArquivoAusenteDaOsPadroes)
{
    const ArquivoIni ini = abrirSistemaIni(pasta.path());
    const ConfiguracaoBanco c = lerConfiguracaoBanco(ini);
    EXPECT_EQ(c.host, QStringLiteral("localhost"));
    EXPECT_TRUE(c.banco.isEmpty());
    EXPECT_EQ(c.tipo, TipoBanco::MySQL);
    EXPECT_FALSE(c.mascarado);
    EXPECT_TRUE(c.usuario.isEmpty());
    EXPECT_TRUE(c.senha.isEmpty());
    EXPECT_EQ(c.porta, 3306);
    EXPECT_EQ(lerPortaIButton(ini), 1);
    EXPECT_EQ(lerSenhaInicialAdministrador(ini), QStringLiteral("BORLAVEX"));
    // Passing true as the default shows that the caller's value comes back for a missing key, not
    // a built-in false.
    EXPECT_TRUE(ini.lerBooleano(QStringLiteral("DADOSCOLETA"), QStringLiteral("AJUSTAVEL"), true));
    EXPECT_FALSE(QFile::exists(caminho())) << "reading never creates the file";
}

TEST_F(Ini, LeArquivoDoProgramaOriginalSemDiferenciarMaiusculas)
{
    // Section and key names mix cases on purpose, while the Base64 values must keep theirs:
    // cXVhcnZv is "quarvo" only in this exact spelling.
    escrever("[banco]\r\nhostname=servidor01\r\nDATABASE=aponta\r\nqualbanco=1\r\nmascarado=1\r\n"
             "user=cXVhcnZv\r\nSENHA=c2VjcmV0YQ==\r\nporta=3307\r\n\r\n[Config]\r\nportaibutton=4\r\n"
             "[PESQLIMIT]\r\ntbveiculo=500\r\n");
    const ArquivoIni ini = abrirSistemaIni(pasta.path());
    const ConfiguracaoBanco c = lerConfiguracaoBanco(ini);
    EXPECT_EQ(c.host, QStringLiteral("servidor01"));
    EXPECT_EQ(c.banco, QStringLiteral("aponta"));
    EXPECT_EQ(c.tipo, TipoBanco::SqlServer);
    EXPECT_TRUE(c.mascarado);
    EXPECT_EQ(c.usuario, QStringLiteral("quarvo"));
    EXPECT_EQ(c.senha, QStringLiteral("secreta"));
    EXPECT_EQ(c.porta, 3307);
    EXPECT_EQ(lerPortaIButton(ini), 4);
    // The lookup reverses the case used in the file, [PESQLIMIT] and tbveiculo, so both the
    // section and the key must match without regard to case.
    EXPECT_EQ(ini.lerTexto(QStringLiteral("pesqlimit"), QStringLiteral("TBVEICULO")), QStringLiteral("500"));
}

TEST_F(Ini, GravaAsChavesDoBancoComAsGrafiasOriginaisEOutrasSecoesIntactas)
{
    // BANCO already has HostName, so its value must be replaced in place under that spelling; the
    // six missing keys are added after it.
    escrever("[CONFIG]\r\nPORTAIBUTTON=3\r\n[BANCO]\r\nHostName=antigo\r\n");
    ArquivoIni ini = abrirSistemaIni(pasta.path());
    ConfiguracaoBanco c;
    c.host = QStringLiteral("10.0.0.5");
    c.banco = QStringLiteral("aponta");
    c.tipo = TipoBanco::MySQL;
    c.usuario = QStringLiteral("quarvo");
    // The accented letter shows which encoding goes under the Base64: "ç" as the single byte 0xE7
    // gives 52VuaGE=, whereas UTF-8 would begin with w6.
    c.senha = QStringLiteral("çenha");
    c.porta = 3309;
    gravarConfiguracaoBanco(ini, c);

    EXPECT_EQ(conteudo(),
              QByteArray("[CONFIG]\r\nPORTAIBUTTON=3\r\n[BANCO]\r\nHostName=10.0.0.5\r\ndatabase=aponta\r\n"
                         "PORTA=3309\r\nqualbanco=0\r\nuser=cXVhcnZv\r\nsenha=52VuaGE=\r\nmascarado=0\r\n"));
    EXPECT_FALSE(conteudo().contains("çenha")) << "the password is never written in clear";
    // Reads back through the same object that wrote, so an ArquivoIni must show its own changes
    // without being opened again.
    const ConfiguracaoBanco lida = lerConfiguracaoBanco(ini);
    EXPECT_EQ(lida.senha, QStringLiteral("çenha"));
    EXPECT_EQ(lida.host, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(lida.porta, 3309);
    const QFileDevice::Permissions permissoes = QFile::permissions(caminho());
    EXPECT_TRUE(permissoes.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Any one of these four bits makes the result non-zero and fails the test, while testFlags
    // above needs both owner bits.
    EXPECT_FALSE(permissoes & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther))
        << "credentials are readable by their owner only";
}

TEST_F(Ini, ValoresInvalidosDaoOPadrao)
{
    // "$1" counts as the number 1, hence SqlServer below and not the MySQL of an absent key.
    // "@@@@" has a valid Base64 length but no valid character, so the user comes out empty. Bare
    // \n line ends are read too.
    escrever("[BANCO]\nPORTA=abc\nQUALBANCO=$1\nUser=@@@@\n");
    const ArquivoIni ini = abrirSistemaIni(pasta.path());
    const ConfiguracaoBanco c = lerConfiguracaoBanco(ini);
    EXPECT_EQ(c.porta, 3306);
    EXPECT_EQ(c.tipo, TipoBanco::SqlServer);
    EXPECT_TRUE(c.usuario.isEmpty());
}

TEST_F(Ini, GravarEmPastaInexistenteFalhaComMensagem)
{
    // Building the object on a missing folder must not throw, as this line stands outside
    // EXPECT_THROW; the error belongs to the write.
    ArquivoIni ini(pasta.filePath(QStringLiteral("nao/existe/SISTEMA.INI")));
    EXPECT_THROW(ini.gravarInteiro(QStringLiteral("CONFIG"), QStringLiteral("PORTAIBUTTON"), 2), Erro);
}

TEST_F(Ini, DiscoCheioMantemOArquivoEDizOMotivo)
{
    escrever("[BANCO]\r\nHOST=servidor\r\n");
    ArquivoIni ini(caminho());
    try {
        // The 8000 characters cannot fit in 4096 bytes, so the write stops midway. The limit
        // object is destroyed while the exception unwinds, before the catch block and the final
        // read run.
        LimiteDeTamanho disco(4096);
        ini.gravarTexto(QStringLiteral("CONFIG"), QStringLiteral("NOTA"), QString(8000, QLatin1Char('x')));
        ADD_FAILURE() << "a write cut short must fail";
    } catch (const Erro& erro) {
        EXPECT_TRUE(erro.mensagem().endsWith(QStringLiteral(": File too large"))) << erro.mensagem().toStdString();
    }
    // These 24 bytes survive only if the new content does not go over the old file before it has
    // been written whole.
    EXPECT_EQ(conteudo(), QByteArray("[BANCO]\r\nHOST=servidor\r\n")) << "the file as it was";
}

TEST(Base64, IdaEVoltaEEntradasInvalidas)
{
    // Lengths 0 to 3 cover each padding case: none, "==", "=" and none again. The last text uses
    // characters that Windows-1252 has and Latin-1 lacks.
    for (const QString& texto :
         {QString(), QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc"), QStringLiteral("BORLAVEX"), QStringLiteral("Ação 123 !@#"),
          QString::fromUtf8("Senha \u20AC \u201Caspas\u201D \u2018x\u2019 \u2013 \u2014 \u2026")})
        EXPECT_EQ(DecodificarBase64(CodificarBase64(texto)), texto);
    EXPECT_EQ(CodificarBase64(QStringLiteral("quarvo")), QStringLiteral("cXVhcnZv"));
    // The bytes the Windows program writes: "€" is 0x80, "ç" 0xE7, "–" 0x96.
    EXPECT_EQ(CodificarBase64(QString::fromUtf8("\u20ACç\u2013")), QString::fromLatin1(QByteArray("\x80\xE7\x96").toBase64()));
    EXPECT_EQ(DecodificarBase64(QString::fromLatin1(QByteArray("\x80\xE7\x96").toBase64())), QString::fromUtf8("\u20ACç\u2013"));
    struct Caso {
        const char* entrada;
        const char* saida;
    };
    // One bad character or misplaced "=" voids the whole text: "cXVh*nZv" gives nothing, although
    // its first four characters decode alone to "qua". "cXVh cnZ" has eight characters, so its
    // length passes and the space is what refuses it.
    const Caso casos[] = {
        {"cXVhcnZv", "quarvo"}, {"", ""},     {"cXVhcnZ", ""}, {"cXVh cnZ", ""},  {"cXVh*nZv", ""},
        {"cQ==", "q"},          {"c===", ""}, {"=cXV", ""},    {"cXVhcnZvé", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(DecodificarBase64(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.saida)) << c.entrada;
}

} // namespace

#include "core/base/text/dates.h"

namespace {

TEST(DataPorExtenso, DiaDaSemanaDiaMesEAno)
{
    struct Caso {
        QDate data;
        const char* texto;
    };
    // The day takes two digits, 1 becoming "01", and the weekday stands without "-feira".
    const Caso casos[] = {
        {QDate(2026, 12, 11), "Sexta, 11 de Dezembro de 2026"},
        {QDate(2026, 3, 1), "Domingo, 01 de Março de 2026"},
        {QDate(2027, 2, 6), "Sábado, 06 de Fevereiro de 2027"},
        {QDate(2026, 6, 9), "Terça, 09 de Junho de 2026"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(quarvo::DataPorExtenso(c.data), QString::fromUtf8(c.texto));
}

TEST(TextoParaData, LeSoOsDigitosComoDiaMesEAno)
{
    struct Caso {
        const char* texto;
        QDate data;
    };
    // Eight digits must remain once everything else is dropped: "31/12/1999x" leaves 31121999,
    // read as 31, 12 and 1999.
    const Caso validos[] = {
        {"09/03/2026", QDate(2026, 3, 9)},
        {"09032026", QDate(2026, 3, 9)},
        {" 29-02-2028 ", QDate(2028, 2, 29)},
        {"31/12/1999x", QDate(1999, 12, 31)},
    };
    for (const Caso& c : validos)
        EXPECT_EQ(quarvo::TextoParaData(QString::fromLatin1(c.texto)), c.data) << c.texto;
    // "9/3/2026" leaves only six digits, 932026, and is refused, not guessed at. "31/02/2026" has
    // its eight digits but names no real day.
    for (const char* invalido : {"", "  /  /    ", "31/02/2026", "9/3/2026", "00/01/2026", "01/13/2026", "abc"})
        EXPECT_THROW(quarvo::TextoParaData(QString::fromLatin1(invalido)), quarvo::Erro) << invalido;
}

} // namespace
