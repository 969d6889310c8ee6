// Where a program keeps its files, and which vantilink.ini maps its ports.
#include "tests/test_files.h"

#include <vantilink/ports.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// The functions under test return folders as absolute paths ending in a slash, so an expected
// folder gets the same form before it is compared. QDir::absolutePath drops a trailing slash, so
// "/tmp/x" and "/tmp/x/" both become "/tmp/x/".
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
    // The variable belongs to the whole process and later tests would see the change. The guard is
    // created before the skip below, because GTEST_SKIP returns from the test and the guard has to
    // run on that path too.
    const auto restaurar = qScopeGuard([&] { qputenv("XDG_DATA_HOME", anterior); });
    if (QFileInfo(QStringLiteral("/var/lib/quarvo")).isDir())
        GTEST_SKIP() << "/var/lib/quarvo exists on this machine and takes precedence";

    // The answer must not depend on who runs the test: root can usually write to /usr/bin, and the
    // data folder is still expected.
    EXPECT_EQ(vantilink::pastaPadraoDoPrograma(QStringLiteral("/usr/bin")), comBarra(dados.filePath(QStringLiteral("quarvo"))));
    EXPECT_EQ(vantilink::pastaPadraoDoPrograma(QStringLiteral("/usr/bin"), QStringLiteral("fieldcol")),
              comBarra(dados.filePath(QStringLiteral("quarvo/fieldcol"))));
    // Checked after the call above, since that call is what creates the folder; nothing else in
    // this test makes it.
    EXPECT_TRUE(QFileInfo(dados.filePath(QStringLiteral("quarvo/fieldcol"))).isDir()) << "the data folder is created";
}

TEST(PastaDoPrograma, PastaFixadaPeloHospedeiro)
{
    QTemporaryDir escolhida;
    // Holds only while no folder has been set. The setting outlives a call and is shared by the
    // whole process, so a test that sets one must clear it again, as the empty string does below.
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
    // The path is compared as text with what arquivoDePortas returns, so it has to be built from
    // the same PASTA_DA_BIBLIOTECA the library sits in.
    const QString aoLado = QDir(QStringLiteral(PASTA_DA_BIBLIOTECA)).filePath(QStringLiteral("vantilink.ini"));
    // GoogleTest builds a new fixture for each test, so a map written into this folder by one test
    // never reaches the next.
    QTemporaryDir programa;

    void SetUp() override
    {
        QFile original(aoLado);
        // A missing file and an empty one both leave conteudo_ empty. Only this flag tells
        // TearDown whether to write the file back or remove it.
        existia_ = original.open(QIODevice::ReadOnly);
        conteudo_ = existia_ ? original.readAll() : QByteArray();
    }
    // GoogleTest calls this after a failed ASSERT as well, so a test that stops halfway still
    // gives the shared file back.
    void TearDown() override
    {
        if (existia_)
            gravarArquivo(QStringLiteral(PASTA_DA_BIBLIOTECA), QStringLiteral("vantilink.ini"), conteudo_);
        else
            QFile::remove(aoLado);
    }
    void aoLadoDaBiblioteca(const QByteArray& conteudo)
    {
        // Null and empty mean different things here: {} removes the file, while "" is empty but
        // not null and writes a file with no contents.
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
    // Without a map, port n is serial device n - 1: COM1 opens ttyS0 and COM12 opens ttyS11.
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
    // Written between two lookups in the same process, so the lookup has to notice a new file
    // without a restart. COM5 is now in both files and the program's entry wins; COM6 is in
    // neither and falls back to 6 - 1 = 5.
    gravarArquivo(programa.path(), QStringLiteral("vantilink.ini"), "[PORTAS]\nCOM5=/dev/do-programa\n");
    EXPECT_EQ(vantilink::caminhoPorta(5, programa.path()), QStringLiteral("/dev/do-programa"));
    EXPECT_EQ(vantilink::caminhoPorta(6, programa.path()), QStringLiteral("/dev/ttyS5"));
}

// A /dev of the test's own: USB adapters as plain files, and the stable
// names udev would give them.
class AdaptadoresUsb : public ArquivoDePortas {
protected:
    QTemporaryDir dev;

    void SetUp() override
    {
        // The base class must save the file beside the library before the next line removes it. In
        // the other order it would record "no file", and TearDown would delete the original for
        // good.
        ArquivoDePortas::SetUp();
        aoLadoDaBiblioteca({});
        QDir(dev.path()).mkpath(QStringLiteral("serial/by-id"));
    }
    // Returns the path the map is expected to hold: the by-id link when a stable name is given,
    // otherwise the device file itself. For "ttyUSB0" with "usb-cabo" that is
    // serial/by-id/usb-cabo inside dev.
    QString dispositivo(const QString& nome, const QString& estavel = {})
    {
        gravarArquivo(dev.path(), nome, {});
        // The target is relative to serial/by-id, two levels below dev, hence "../../ttyUSB0".
        // QFile::link does not replace an existing link, so a stable name can be reused only after
        // its old link is removed.
        if (!estavel.isEmpty())
            QFile::link(QStringLiteral("../../") + nome, dev.filePath(QStringLiteral("serial/by-id/") + estavel));
        return dev.filePath(estavel.isEmpty() ? nome : QStringLiteral("serial/by-id/") + estavel);
    }
    // The ports the list offers beyond the machine's own serial devices,
    // with the device each one opens.
    std::map<QString, QString> novasPortas()
    {
        QTemporaryDir vazia;
        QTemporaryDir outroPrograma;
        // Lists an empty /dev for a program with no files, which leaves what the machine itself
        // contributes. It has to come before the second list, which can add numbers to the
        // vantilink.ini beside the library, a file that serves both programs.
        const QStringList daMaquina = vantilink::listaDePortas(outroPrograma.path(), vazia.path());
        std::map<QString, QString> novas;
        for (const QString& nome : vantilink::listaDePortas(programa.path(), dev.path()))
            if (!daMaquina.contains(nome))
                novas.emplace(nome, vantilink::caminhoPorta(vantilink::numeroDaPorta(nome), programa.path()));
        return novas;
    }
};

TEST_F(AdaptadoresUsb, CadaAdaptadorGanhaUmNumeroPeloNomeEstavel)
{
    const QString ftdi = dispositivo(QStringLiteral("ttyUSB0"), QStringLiteral("usb-FTDI_FT232R_A1B2-if00-port0"));
    const QString acm = dispositivo(QStringLiteral("ttyACM0"));
    const auto novas = novasPortas();
    ASSERT_EQ(novas.size(), 2u);
    // The numbers given depend on what is free, so the test compares the set of devices and leaves
    // the port names open.
    std::set<QString> dispositivos;
    for (const auto& [nome, caminho] : novas)
        dispositivos.insert(caminho);
    EXPECT_EQ(dispositivos, (std::set<QString>{ftdi, acm})) << "the by-id name when there is one, else the kernel's";
    EXPECT_EQ(vantilink::arquivoDePortas(programa.path()), QDir(programa.path()).filePath(QStringLiteral("vantilink.ini")));

    // Listed again, or after the kernel renamed the cable: the same numbers.
    EXPECT_EQ(novasPortas(), novas);
    QFile::remove(dev.filePath(QStringLiteral("serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0")));
    // Imitates a cable plugged in again: the kernel name goes from ttyUSB0 to ttyUSB3 while the
    // by-id name stays. The old link is removed first so that dispositivo can create it anew.
    // Comparing whole maps checks both port name and path, so a number tied to the kernel name
    // would fail here.
    QFile::rename(dev.filePath(QStringLiteral("ttyUSB0")), dev.filePath(QStringLiteral("ttyUSB3")));
    dispositivo(QStringLiteral("ttyUSB3"), QStringLiteral("usb-FTDI_FT232R_A1B2-if00-port0"));
    EXPECT_EQ(novasPortas(), novas);
}

TEST_F(AdaptadoresUsb, NumerosJaMapeadosSaoRespeitados)
{
    const QString porNome = dispositivo(QStringLiteral("ttyUSB0"));
    const QString estavel = dispositivo(QStringLiteral("ttyUSB1"), QStringLiteral("usb-Prolific-if00"));
    // COM1 points to a device that is not among the test's adapters, yet its number still counts
    // as taken. With 1 and 2 in use, the adapter on ttyUSB1 must get 3 or higher.
    gravarArquivo(programa.path(), QStringLiteral("vantilink.ini"),
                  "[PORTAS]\nCOM1=/dev/outro\nCOM2=" + dev.filePath(QStringLiteral("ttyUSB0")).toUtf8() + "\n");
    const auto novas = novasPortas();
    EXPECT_EQ(novas.at(QStringLiteral("COM2")), porNome) << "mapped by its kernel name, it keeps its number";
    // Stays 0 if the new adapter is not listed at all, so the comparison with 2 fails in that case
    // too.
    int numeroDoNovo = 0;
    for (const auto& [nome, caminho] : novas)
        if (caminho == estavel)
            numeroDoNovo = vantilink::numeroDaPorta(nome);
    EXPECT_GT(numeroDoNovo, 2) << "a new adapter takes no number already in use";
    // Read from disk after the listing, to show that adding an adapter rewrote the map without
    // losing an entry that was already there.
    QSettings mapa(vantilink::arquivoDePortas(programa.path()), QSettings::IniFormat);
    EXPECT_EQ(mapa.value(QStringLiteral("PORTAS/COM1")).toString(), QStringLiteral("/dev/outro"));
}

TEST_F(AdaptadoresUsb, ArquivoAoLadoDaBibliotecaRecebeOMapa)
{
    aoLadoDaBiblioteca("[PORTAS]\nCOM8=/dev/radio\n");
    const QString cabo = dispositivo(QStringLiteral("ttyUSB0"), QStringLiteral("usb-cabo"));
    const auto novas = novasPortas();
    EXPECT_EQ(vantilink::arquivoDePortas(programa.path()), aoLado) << "no second vantilink.ini that would hide the first";
    EXPECT_EQ(vantilink::caminhoPorta(8, programa.path()), QStringLiteral("/dev/radio"));
    // Counted by device and not by the size of the list, so the result does not depend on whether
    // COM8 is listed as well.
    EXPECT_EQ(std::count_if(novas.begin(), novas.end(), [&](const auto& p) { return p.second == cabo; }), 1);
}

// Run by the next test in processes of their own: lists the ports of the
// folders it is given.
TEST(AdaptadoresUsbAuxiliar, ListarPortas)
{
    const QString programa = qEnvironmentVariable("LISTAR_PROGRAMA");
    // In an ordinary run the variable is not set and the test skips itself. When it does run it
    // checks nothing: its result is the map it leaves on disk, which the parent process reads.
    if (programa.isEmpty())
        GTEST_SKIP() << "started by ListasAoMesmoTempoNaoRepetemNumeros";
    vantilink::listaDePortas(programa, qEnvironmentVariable("LISTAR_DEV"));
}

TEST_F(AdaptadoresUsb, ListasAoMesmoTempoNaoRepetemNumeros)
{
    // Each program sees another adapter, so each would take the same lowest
    // free number if nothing kept them apart.
    std::vector<std::unique_ptr<QTemporaryDir>> devs;
    // QProcess can be neither copied nor moved, hence the pointers. devs is declared first and
    // therefore destroyed last, so each folder outlives the process that lists it.
    std::vector<std::unique_ptr<QProcess>> listas;
    for (int i = 0; i < 6; ++i) {
        devs.push_back(std::make_unique<QTemporaryDir>());
        QDir(devs.back()->path()).mkpath(QStringLiteral("serial/by-id"));
        gravarArquivo(devs.back()->path(), QStringLiteral("ttyUSB0"), {});
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // The program folder is the same for all six processes, so they compete for one
        // vantilink.ini; only the /dev folder differs.
        ambiente.insert(QStringLiteral("LISTAR_PROGRAMA"), programa.path());
        ambiente.insert(QStringLiteral("LISTAR_DEV"), devs.back()->path());
        listas.push_back(std::make_unique<QProcess>());
        listas.back()->setProcessEnvironment(ambiente);
        // This test binary starts itself again with a filter for the helper test. All six are
        // started before any is waited for, since waiting inside this loop would run them one
        // after another and they would never collide.
        listas.back()->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=AdaptadoresUsbAuxiliar.ListarPortas")});
    }
    for (auto& lista : listas) {
        EXPECT_TRUE(lista->waitForFinished(20000));
        EXPECT_EQ(lista->exitCode(), 0);
    }
    QSettings mapa(vantilink::arquivoDePortas(programa.path()), QSettings::IniFormat);
    mapa.beginGroup(QStringLiteral("PORTAS"));
    QStringList caminhos;
    // Keys are unique in the group, so two processes that took the same number, or one that
    // overwrote another's entry, leave fewer than six paths. An exit code of 0 would not show
    // that.
    for (const QString& chave : mapa.childKeys())
        caminhos << mapa.value(chave).toString();
    EXPECT_EQ(caminhos.size(), 6) << "each adapter under a number of its own: " << caminhos.join(u' ').toStdString();
}

// A port whose device the user may not open names the group to join. Runs
// a technician's exchange as "nobody" against a device of group dialout.
TEST(PermissaoDaPorta, SemOGrupoDaPortaDizComoResolver)
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    const group* dialout = getgrnam("dialout");
    if (getuid() != 0 || setpriv.isEmpty() || !dialout)
        GTEST_SKIP() << "needs root, setpriv and a dialout group to run as another user";
    QTemporaryDir raiz;
    // QTemporaryDir makes a folder that only its owner can enter. The child runs as another user
    // and needs to reach the device and the map inside it.
    QFile::setPermissions(raiz.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::WriteOther
                              | QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    const QString porta = raiz.filePath(QStringLiteral("ttyUSB0"));
    gravarArquivo(raiz.path(), QStringLiteral("ttyUSB0"), {});
    ASSERT_EQ(chown(QFile::encodeName(porta).constData(), 0, dialout->gr_gid), 0);
    // Owner root, group dialout and no rights for others: membership of the group alone decides
    // whether the child can open the file.
    QFile::setPermissions(porta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup);
    QDir(raiz.path()).mkpath(QStringLiteral("quarvo"));
    // The child gets raiz as XDG_DATA_HOME, so its data folder is the quarvo folder inside raiz,
    // and the map is put there.
    gravarArquivo(raiz.filePath(QStringLiteral("quarvo")), QStringLiteral("vantilink.ini"), "[PORTAS]\nCOM7=" + porta.toUtf8() + "\n");

    // Runs the same command each time and changes only the group argument, so a difference in
    // output comes from the groups alone. setpriv demands such an argument whenever the group id
    // is changed.
    const auto trocar = [&](const QString& grupos) {
        QProcess cli;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("XDG_DATA_HOME"), raiz.path());
        ambiente.insert(QStringLiteral("HOME"), raiz.path());
        cli.setProcessEnvironment(ambiente);
        cli.start(setpriv,
                  {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), grupos, QStringLiteral(VANTILINK_CLI), QStringLiteral("--porta"),
                   QStringLiteral("7"), QStringLiteral("testar")});
        EXPECT_TRUE(cli.waitForFinished(20000));
        return QString::fromLocal8Bit(cli.readAllStandardOutput());
    };
    const QString semGrupo = trocar(QStringLiteral("--clear-groups"));
    EXPECT_TRUE(semGrupo.contains(u"Sem permissão para abrir a porta COM7 (" + porta + u"): o usuário nobody precisa pertencer ao grupo dialout."))
        << semGrupo.toStdString();
    EXPECT_TRUE(semGrupo.contains(QStringLiteral("sudo usermod -a -G dialout nobody"))) << semGrupo.toStdString();
    EXPECT_TRUE(semGrupo.contains(QStringLiteral("Resultado: 2")));

    const QString comGrupo = trocar(QStringLiteral("--groups=%1").arg(dialout->gr_gid));
    // With the group the file opens but is refused as a serial port, so both runs end in result 2.
    // Only the permission message tells them apart.
    EXPECT_TRUE(comGrupo.contains(QStringLiteral("Resultado: 2"))) << "a plain file is no serial port";
    EXPECT_FALSE(comGrupo.contains(QStringLiteral("Sem permissão"))) << comGrupo.toStdString();
}

} // namespace
