// Several programs in one folder at once: names reserved by creating them,
// moves that never replace, run folders and ports held by one run.
#include "tests/test_files.h"

#include "core/base/errors.h"
#include "core/base/files/file_system.h"
#include "core/base/files/file_writing.h"
#include "core/base/files/work_area.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace quarvo;

namespace {

// Puts threads, a forked child and overlapping objects in competition for the same files, run
// folders and device, then checks who won and what is left on disk. The copy and move tests start
// their threads together and count distinct names or successful moves. The run-folder tests rely
// on object lifetime: an AreaDeTrabalho is one run, and its destruction is that run's end, so the
// inner blocks decide when a leftover becomes available to others. The port test works in a single
// thread, using the callbacks passed to the lock to observe the wait and to end it.
QByteArray ler(const QString& caminho)
{
    QFile f(caminho);
    // The marker keeps a missing file apart from an empty one, so a lost file cannot pass for one
    // with no content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// Runs trabalho(n) on n threads released together.
void aoMesmoTempo(int quantos, const std::function<void(int)>& trabalho)
{
    std::atomic<int> prontos{0};
    std::vector<std::thread> threads;
    // n is captured by value because the loop changes it while threads are starting; the other
    // captures may be references, since the joins below come before the function returns.
    for (int n = 0; n < quantos; ++n)
        threads.emplace_back([&, n] {
            ++prontos;
            // Each thread spins until the last has counted itself: with 8, the first seven yield
            // until prontos reaches 8. Without this, early threads could finish before later ones
            // exist and there would be no contest.
            while (prontos < quantos)
                std::this_thread::yield();
            // An exception leaving trabalho would escape its thread and end the whole test
            // program, so failures must be reported through results or EXPECT.
            trabalho(n);
        });
    for (std::thread& t : threads)
        t.join();
}

TEST(NomesReservados, CopiasAoMesmoTempoGanhamUmNomeCadaENenhumaSubstituiOutra)
{
    QTemporaryDir pasta;
    const QDir copias(pasta.filePath(QStringLiteral("coleta")));
    ASSERT_TRUE(copias.mkpath(QStringLiteral(".")));
    // Takes the plain name beforehand, so the eight copies must all find other names and leave
    // this content alone.
    gravarArquivo(copias.path(), QStringLiteral("000123261214101010.txt"), "de antes");
    constexpr int Copias = 8;
    // The vectors have their full size before the threads start, and thread n writes only to
    // element n, so no lock is needed.
    std::vector<QString> destinos(Copias), motivos(Copias);
    std::vector<QByteArray> resumos(Copias);
    std::vector<QString> origens;
    // Sizes from 5000 to 5007 and letters from a to h make each source different; a swapped, mixed
    // or overwritten copy cannot compare equal.
    for (int n = 0; n < Copias; ++n)
        origens.push_back(gravarArquivo(pasta.path(), QStringLiteral("origem%1.txt").arg(n), QByteArray(5000 + n, char('a' + n))));
    aoMesmoTempo(Copias, [&](int n) {
        motivos[n] = copiarParaNomeLivre(origens[n], copias, QStringLiteral("000123261214101010"), QStringLiteral(".txt"), destinos[n], &resumos[n]);
    });
    QSet<QString> nomes;
    for (int n = 0; n < Copias; ++n) {
        EXPECT_EQ(motivos[n], QString());
        EXPECT_EQ(ler(destinos[n]), ler(origens[n])) << "copy " << n << " holds its own file";
        EXPECT_EQ(resumos[n], resumoDoArquivo(origens[n]));
        nomes.insert(destinos[n]);
    }
    // Two copies given the same name would collapse into one entry of the set and leave fewer than
    // eight.
    EXPECT_EQ(nomes.size(), Copias);
    EXPECT_EQ(ler(copias.filePath(QStringLiteral("000123261214101010.txt"))), QByteArray("de antes"));
    EXPECT_FALSE(nomes.contains(copias.filePath(QStringLiteral("000123261214101010.txt"))));
}

TEST(NomesReservados, CopiaQueFalhaNaoDeixaArquivoReservado)
{
    QTemporaryDir pasta;
    QString destino;
    EXPECT_NE(copiarParaNomeLivre(pasta.filePath(QStringLiteral("nao-existe.txt")), QDir(pasta.path()), QStringLiteral("copia"),
                                  QStringLiteral(".txt"), destino),
              QString());
    EXPECT_TRUE(destino.isEmpty());
    // A name is reserved by creating its file, so a copy that fails afterwards has to remove it or
    // an empty file would be listed here.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList());
}

TEST(NomesReservados, MoverNuncaSubstituiEDeVariosQueTomamOMesmoArquivoSoUmLeva)
{
    QTemporaryDir pasta;
    const QDir dir(pasta.path());
    const QString ocupado = gravarArquivo(pasta.path(), QStringLiteral("alvo.txt"), "ocupado");
    const QString origem = gravarArquivo(pasta.path(), QStringLiteral("origem.txt"), "novo");
    // The refusal must also leave the source where it was, because the next line moves that same
    // file.
    EXPECT_EQ(renomearSemSubstituir(origem, ocupado), Renomeado::DestinoExiste);
    // "alvo.txt" is taken, so the first free name carries the suffix _2.
    EXPECT_EQ(moverParaNomeLivre(origem, dir, QStringLiteral("alvo"), QStringLiteral(".txt")), dir.filePath(QStringLiteral("alvo_2.txt")));
    EXPECT_EQ(ler(ocupado), QByteArray("ocupado"));
    EXPECT_EQ(ler(dir.filePath(QStringLiteral("alvo_2.txt"))), QByteArray("novo"));
    QString motivo;
    // The source went away with the previous move; failure shows as an empty path, with the reason
    // in motivo.
    EXPECT_EQ(moverParaNomeLivre(origem, dir, QStringLiteral("alvo"), QStringLiteral(".txt"), &motivo), QString());
    EXPECT_FALSE(motivo.isEmpty());

    // A race may come out right by luck once, so it is repeated with a fresh file each round.
    for (int rodada = 0; rodada < 20; ++rodada) {
        const QString disputado = gravarArquivo(pasta.path(), QStringLiteral("COLETA.txt"), "pendente");
        std::atomic<int> levaram{0};
        aoMesmoTempo(6, [&](int n) {
            // Targets differ by round and thread, as in tomado-0-3, so no move fails over its
            // destination: the contest is only for the source.
            if (renomearSemSubstituir(disputado, dir.filePath(QStringLiteral("tomado-%1-%2").arg(rodada).arg(n))) == Renomeado::Sim)
                ++levaram;
        });
        EXPECT_EQ(levaram.load(), 1) << "round " << rodada;
    }
}

// Both kinds of run share one program folder and one hand-over name, and differ in the prefix of
// their run folder and in where an unconsumed file goes. The unique_ptr lets a test end a run at a
// chosen point.
class AreasDeTrabalho : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    // Files with these names are moved out to the program folder when a run ends; others in the
    // run folder, such as COLETA.ERR, go with it.
    const QStringList diagnostico = {QStringLiteral("TempCol.qtv")};
    QString programa(const QString& nome) const { return QDir(pasta.path()).filePath(nome); }
    // A run of the field program's kind: what it leaves goes back under the usual name.
    std::unique_ptr<AreaDeTrabalho> doCampo() const
    {
        return std::make_unique<AreaDeTrabalho>(pasta.path(), QStringLiteral("CAMPO"), QStringLiteral("COLETA.txt"),
                                                AreaDeTrabalho::Sobra::NoNomeDeSempre, diagnostico);
    }
    // A run of the office collection's kind: what it leaves stays in its folder.
    std::unique_ptr<AreaDeTrabalho> doEscritorio() const
    {
        return std::make_unique<AreaDeTrabalho>(pasta.path(), QStringLiteral("COLETA"), QStringLiteral("COLETA.txt"),
                                                AreaDeTrabalho::Sobra::NaPropriaPasta, diagnostico);
    }
};

TEST_F(AreasDeTrabalho, CadaExecucaoTemSuaPastaEAoFimNadaFicaAlemDoDiagnostico)
{
    QString primeira, segunda;
    {
        const auto a = doCampo(), b = doCampo();
        EXPECT_NE(a->pasta(), b->pasta());
        gravarArquivo(a->pasta(), QStringLiteral("TempCol.qtv"), "despejo a");
        gravarArquivo(b->pasta(), QStringLiteral("COLETA.ERR"), "");
        // The paths are kept as text because both runs end at the closing brace, and the folders
        // are looked for after that.
        primeira = a->pasta();
        segunda = b->pasta();
        EXPECT_FALSE(b->tomarSobra()) << "nothing was left";
    }
    EXPECT_FALSE(QFileInfo::exists(primeira));
    EXPECT_FALSE(QFileInfo::exists(segunda));
    EXPECT_EQ(ler(programa(QStringLiteral("TempCol.qtv"))), QByteArray("despejo a"));
    EXPECT_FALSE(QFileInfo::exists(programa(QStringLiteral("COLETA.txt"))));
}

// A run that ends with its file unconsumed leaves it under the usual name;
// when that is taken, in its own folder. Later runs find both, one each.
TEST_F(AreasDeTrabalho, ArquivoDeixadoVaiParaONomeDeSempreOuFicaNaPastaEUmaExecucaoToma)
{
    {
        const auto a = doCampo(), b = doCampo();
        gravarArquivo(a->pasta(), QStringLiteral("COLETA.txt"), "de a");
        gravarArquivo(b->pasta(), QStringLiteral("COLETA.txt"), "de b");
        // Called while both runs are alive, so the order is fixed: a gets the usual name and b
        // then finds it taken. The return value tells where the file ended up.
        EXPECT_EQ(a->deixarArquivo(), programa(QStringLiteral("COLETA.txt")));
        EXPECT_EQ(b->deixarArquivo(), b->arquivo()) << "the usual name is taken: it stays in b's folder";
    }
    EXPECT_EQ(ler(programa(QStringLiteral("COLETA.txt"))), QByteArray("de a"));

    QSet<QByteArray> tomados;
    std::mutex mutex;
    // Four runs compete for two files, so two of them must come away with nothing.
    aoMesmoTempo(4, [&](int) {
        const auto area = doCampo();
        if (area->tomarSobra()) {
            const QByteArray conteudo = ler(area->arquivo());
            // Consuming the file before area is destroyed matters: otherwise the ending run would
            // leave it again and another thread could take it a second time.
            QFile::remove(area->arquivo());
            const std::lock_guard<std::mutex> guarda(mutex);
            EXPECT_FALSE(tomados.contains(conteudo)) << "taken twice: " << conteudo.constData();
            tomados.insert(conteudo);
        }
    });
    EXPECT_EQ(tomados, (QSet<QByteArray>{"de a", "de b"}));
    // The folder that b left behind must also disappear once its file has been taken.
    EXPECT_EQ(QDir(programa(QStringLiteral("trabalho"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

// Two programs sharing a folder and the name COLETA.txt: what the office
// collection leaves stays its own, while it takes a COLETA.txt put there.
TEST_F(AreasDeTrabalho, OQueOEscritorioDeixaSoOEscritorioToma)
{
    {
        const auto escritorio = doEscritorio();
        gravarArquivo(escritorio->pasta(), QStringLiteral("COLETA.txt"), "a importar");
        // The usual name is free here, yet the file stays in the run's folder; a run from doCampo
        // would have moved it out.
        EXPECT_EQ(escritorio->deixarArquivo(), escritorio->arquivo());
    }
    EXPECT_FALSE(QFileInfo::exists(programa(QStringLiteral("COLETA.txt"))));
    EXPECT_FALSE(doCampo()->tomarSobra()) << "the field program's runs never take it";

    gravarArquivo(pasta.path(), QStringLiteral("COLETA.txt"), "posto à mão");
    QSet<QByteArray> tomados;
    // Each pass is a complete run and takes one file. The set leaves open which of the two comes
    // first.
    for (int i = 0; i < 2; ++i) {
        const auto area = doEscritorio();
        ASSERT_TRUE(area->tomarSobra());
        tomados.insert(ler(area->arquivo()));
        QFile::remove(area->arquivo());
    }
    EXPECT_EQ(tomados, (QSet<QByteArray>{"a importar", "posto à mão"}));
}

// A killed run leaves its folder with a lock no living program holds; a
// running one's folder is never touched, nor another kind of hand-over file.
TEST_F(AreasDeTrabalho, PastaDeExecucaoMortaETomadaADeExecucaoVivaNao)
{
    // Stays alive to the end of the test, so its file is a leftover in appearance only and must be
    // passed over.
    const auto viva = doEscritorio();
    gravarArquivo(viva->pasta(), QStringLiteral("COLETA.txt"), "em andamento");
    AreaDeTrabalho formatacao(pasta.path(), QStringLiteral("formatar"), QStringLiteral("formatar.txt"), AreaDeTrabalho::Sobra::NoNomeDeSempre);
    gravarArquivo(formatacao.pasta(), QStringLiteral("formatar.txt"), "formatação");

    // The killed run: a child process that ends without its destructors.
    const pid_t filho = ::fork();
    if (filho == 0) {
        // release() gives up ownership so that no destructor tidies the folder, and _exit below
        // skips the remaining cleanup as a killed process would.
        auto* morta = doEscritorio().release();
        QFile f(morta->arquivo());
        const bool gravou = f.open(QIODevice::WriteOnly) && f.write("da morta") == 8;
        // QFile buffers its writes and _exit runs no destructor, so without this close the eight
        // bytes might never reach the disk.
        f.close();
        ::_exit(gravou ? 0 : 1);
    }
    int estado = -1;
    // Waiting makes sure the child is gone, and its locks with it, before another run looks for
    // leftovers.
    ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    const QDir areas(programa(QStringLiteral("trabalho")));
    // One folder belongs to viva and one to the dead child; the formatting run's folder has
    // another prefix.
    ASSERT_EQ(areas.entryList({QStringLiteral("COLETA-*")}, QDir::Dirs).size(), 2);

    const auto outra = doEscritorio();
    ASSERT_TRUE(outra->tomarSobra());
    EXPECT_EQ(ler(outra->arquivo()), QByteArray("da morta"));
    QFile::remove(outra->arquivo());
    // The file of viva still exists, so a false here means its lock was respected, not that the
    // folder was empty.
    EXPECT_FALSE(outra->tomarSobra());
    EXPECT_EQ(ler(viva->arquivo()), QByteArray("em andamento"));
    EXPECT_EQ(ler(formatacao.arquivo()), QByteArray("formatação"));
    // outra had added a third folder, so two remaining means that exactly one was removed.
    EXPECT_EQ(areas.entryList({QStringLiteral("COLETA-*")}, QDir::Dirs).size(), 2) << "the dead run's folder went, the others stay";
}

// A port is its device: two names of one device are one lock, on this
// computer whatever the program folder.
TEST(TravaDePorta, OutraExecucaoEsperaDizendoPorQueEDesisteNoLimite)
{
    QTemporaryDir pasta;
    const QString dispositivo = gravarArquivo(pasta.path(), QStringLiteral("ttyUSB0"), "");
    const QString outroNome = pasta.filePath(QStringLiteral("por-id"));
    // The link gives the device a second path, which the lock must resolve to the same file.
    ASSERT_TRUE(QFile::link(dispositivo, outroNome));
    // Held in an optional so that the test can release the lock partway through with reset().
    std::optional<TravaDaPorta> primeira;
    primeira.emplace(
        dispositivo, 3, [] { ADD_FAILURE() << "the first run waits for nothing"; }, [](int) {});
    int avisos = 0;
    // The final argument is the waiting limit. primeira is never released here, so the constructor
    // must give up by throwing, after a single notice however often it retries.
    EXPECT_THROW(TravaDaPorta(
                     outroNome, 3, [&] { ++avisos; }, [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }, 1),
                 Erro);
    EXPECT_EQ(avisos, 1);
    // The port number is again 3 and only the device differs, which shows that the number does not
    // decide the lock. The path need not exist either.
    EXPECT_NO_THROW(TravaDaPorta(
        pasta.filePath(QStringLiteral("ttyUSB1")), 3, [] { ADD_FAILURE() << "another device is free"; }, [](int) {}));

    // Freed while the second waits: it goes on.
    avisos = 0;
    bool conseguiu = false;
    // The waiting callback itself frees the first lock, so the constructor must try again after
    // calling it. No real time passes, and conseguiu proves that the wait took place.
    TravaDaPorta segunda(
        dispositivo, 3, [&] { ++avisos; },
        [&](int) {
            primeira.reset();
            conseguiu = true;
        });
    EXPECT_EQ(avisos, 1);
    EXPECT_TRUE(conseguiu);
    // The number given to the lock serves the text shown to the user: 3 becomes COM3.
    EXPECT_EQ(mensagemAguardandoPorta(3),
              QStringLiteral("A porta COM3 está em uso por outra coleta ou formatação neste computador. Aguardando que ela termine..."));
}

} // namespace
