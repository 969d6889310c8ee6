// Where a program keeps its files, and which vantilink.ini maps its ports.
#include "tests/test_files.h"

#include <vantilink/ports.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

QString comBarra(const QString& pasta)
{
    return QDir(pasta).absolutePath() + QLatin1Char('/');
}

TEST(PastaDoPrograma, PastaGravavelForaDeUsrEAPropriaPasta)
{
    QTemporaryDir copiada;
    EXPECT_EQ(vantilink::pastaPadraoDoPrograma(copiada.path()), comBarra(copiada.path()));
    EXPECT_EQ(vantilink::pastaPadraoDoPrograma(copiada.path(), QStringLiteral("fieldcol")), comBarra(copiada.path()))
        << "a portable copy keeps every file beside it";
}

TEST(PastaDoPrograma, InstaladoUsaAPastaDeDadosComUmaSubpastaPorPrograma)
{
    QTemporaryDir dados;
    const QByteArray anterior = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dados.path().toLocal8Bit());
    const auto restaurar = qScopeGuard([&] { qputenv("XDG_DATA_HOME", anterior); });
    if (QFileInfo(QStringLiteral("/var/lib/quarvo")).isDir())
        GTEST_SKIP() << "/var/lib/quarvo exists on this machine and takes precedence";

    EXPECT_EQ(vantilink::pastaPadraoDoPrograma(QStringLiteral("/usr/bin")), comBarra(dados.filePath(QStringLiteral("quarvo"))));
    EXPECT_EQ(vantilink::pastaPadraoDoPrograma(QStringLiteral("/usr/bin"), QStringLiteral("fieldcol")),
              comBarra(dados.filePath(QStringLiteral("quarvo/fieldcol"))));
    EXPECT_TRUE(QFileInfo(dados.filePath(QStringLiteral("quarvo/fieldcol"))).isDir()) << "the data folder is created";
}

TEST(PastaDoPrograma, PastaFixadaPeloHospedeiro)
{
    QTemporaryDir escolhida;
    EXPECT_EQ(vantilink::pastaDoPrograma(), vantilink::pastaPadraoDoPrograma(QCoreApplication::applicationDirPath()));
    vantilink::definirPastaDoPrograma(escolhida.path());
    EXPECT_EQ(vantilink::pastaDoPrograma(), comBarra(escolhida.path()));
    vantilink::definirPastaDoPrograma({});
    EXPECT_EQ(vantilink::pastaDoPrograma(), vantilink::pastaPadraoDoPrograma(QCoreApplication::applicationDirPath()));
}

// The vantilink.ini beside the library (the build's bin/, shared with
// quarvo-cli's tests and scripts/run): each test sets it and it is put back
// as it was.
class ArquivoDePortas : public ::testing::Test {
protected:
    const QString aoLado = QDir(QStringLiteral(PASTA_DA_BIBLIOTECA)).filePath(QStringLiteral("vantilink.ini"));
    QTemporaryDir programa;

    void SetUp() override
    {
        QFile original(aoLado);
        existia_ = original.open(QIODevice::ReadOnly);
        conteudo_ = existia_ ? original.readAll() : QByteArray();
    }
    void TearDown() override
    {
        if (existia_)
            gravarArquivo(QStringLiteral(PASTA_DA_BIBLIOTECA), QStringLiteral("vantilink.ini"), conteudo_);
        else
            QFile::remove(aoLado);
    }
    void aoLadoDaBiblioteca(const QByteArray& conteudo)
    {
        if (conteudo.isNull())
            QFile::remove(aoLado);
        else
            gravarArquivo(QStringLiteral(PASTA_DA_BIBLIOTECA), QStringLiteral("vantilink.ini"), conteudo);
    }

private:
    bool existia_ = false;
    QByteArray conteudo_;
};

TEST_F(ArquivoDePortas, SemMapaOsDispositivosSeriais)
{
    aoLadoDaBiblioteca({});
    EXPECT_EQ(vantilink::caminhoPorta(1, programa.path()), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(vantilink::caminhoPorta(12, programa.path()), QStringLiteral("/dev/ttyS11"));
    EXPECT_EQ(vantilink::arquivoDePortas(programa.path()), QString());
    EXPECT_EQ(vantilink::nomePorta(3), QStringLiteral("COM3"));
}

TEST_F(ArquivoDePortas, DaPastaDoProgramaAntesDoAoLadoDaBiblioteca)
{
    aoLadoDaBiblioteca("[PORTAS]\nCOM5=/dev/da-biblioteca\n");
    EXPECT_EQ(vantilink::caminhoPorta(5, programa.path()), QStringLiteral("/dev/da-biblioteca"));
    EXPECT_EQ(vantilink::arquivoDePortas(programa.path()), aoLado);
    gravarArquivo(programa.path(), QStringLiteral("vantilink.ini"), "[PORTAS]\nCOM5=/dev/do-programa\n");
    EXPECT_EQ(vantilink::caminhoPorta(5, programa.path()), QStringLiteral("/dev/do-programa"));
    EXPECT_EQ(vantilink::caminhoPorta(6, programa.path()), QStringLiteral("/dev/ttyS5"));
}

} // namespace
