// The field program's collection against vantilo-sim on a pseudo-terminal:
// what reaches BACKUP/, when the terminal is erased and what is saved.
#include "tests/devicelink/simulator.h"
#include "tests/test_files.h"

#include "core/link/terminal_link.h"
#include "fieldutil/backup_files.h"
#include "fieldutil/field_collection.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>

using namespace fieldcol;

namespace {

// Each test maps this number to its own device before using it, so COM12 never opens the machine's
// own serial port.
constexpr int Porta = 12;

// The tests rely on these values: three records are expected in the erase event, and 000123 in the
// files and backup names. Changing the text means changing those checks.
const QByteArray Registros = "terminal 000123\n"
                             "02/03/2026 06:30 A 00000003\n"
                             "02/03/2026 06:30 E 00000045\n"
                             "02/03/2026 06:31 B 00012000\n";

// What the main window would show, and the answers of its dialogs.
struct Tela : InterfaceCampo {
    QStringList status, avisos, erros;
    QStringList destinos; // answers of the save dialog, in turn ("" cancels)
    QList<bool> outraVez; // answers after a cancelled save
    std::function<void()> antesDeApagar; // runs in the pause before the erase
    int dialogos = 0;

    // Lines shown before a clear are lost, so status holds only what the window would still show
    // at the end.
    void limparStatus() override { status.clear(); }
    void mostrarStatus(const QString& l) override { status << l; }
    void informar(const QString& t) override { avisos << t; }
    void mostrarErro(const QString& t) override { erros << t; }
    // Does not wait. It runs the test's hook at the point where the program would pause, which
    // lets a test look at the files and the terminal just before the erase.
    void aguardar(int) override
    {
        if (antesDeApagar)
            antesDeApagar();
    }
    QString escolherDestino() override
    {
        ++dialogos;
        // With no answers left the dialog counts as cancelled, and escolherOutraVez then answers
        // no. A test that prepares no answers therefore ends by leaving the save, not by asking
        // forever.
        return destinos.isEmpty() ? QString() : destinos.takeFirst();
    }
    bool escolherOutraVez(const QString&) override { return !outraVez.isEmpty() && outraVez.takeFirst(); }
};

// The window's own status lines, without the link library's.
QStringList proprias(const QStringList& status)
{
    QStringList linhas;
    // The prefix is the one the fixture's callback puts before each line that comes from the link,
    // so the two must stay the same.
    for (const QString& l : status)
        if (!l.startsWith(QStringLiteral("link: ")))
            linhas << l;
    return linhas;
}

// A missing file reads as empty. Where the difference matters, the tests also check QFile::exists
// or look for expected contents.
QByteArray ler(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ColetaNoCampo : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    QTemporaryDir destinos;
    // Must stay above terminal and coleta: both use it by reference, and members are built in the
    // order they are declared and destroyed in reverse.
    Tela tela;
    quarvo::TerminalVantilink terminal{[this](const QString& l) { tela.mostrarStatus(QStringLiteral("link: ") + l); }};
    ColetaDeCampo coleta{pasta.path(), terminal, tela};

    QString descrever(const QByteArray& texto) { return gravarArquivo(destinos.path(), QStringLiteral("registros.txt"), texto); }
    // Sorted by name, and the names begin with the terminal's number, so tests can rely on 000123
    // coming before 000999.
    QStringList backup() const { return QDir(pastaDeBackup(pasta.path())).entryList(QDir::Files, QDir::Name); }
    QString destino(const QString& nome) const { return QDir(destinos.path()).filePath(nome); }
};

bool apagou(Simulador& sim)
{
    // The events are joined because contains on a list matches whole entries only, and the erase
    // event has more text after RST.
    return sim.eventos().join(QLatin1Char('|')).contains(QStringLiteral("RST"));
}

TEST_F(ColetaNoCampo, CopiaEmBackupAntesDeApagarDepoisSalvaOndeOUsuarioEscolhe)
{
    Simulador sim({QStringLiteral("--registros"), descrever(Registros)});
    mapearPorta(Porta, sim.dispositivo());
    bool copiaAntesDoApagar = false, terminalIntactoNaPausa = false;
    tela.antesDeApagar = [&] {
        // The result is kept in variables and checked after the collection, since the hook runs in
        // the middle of Coletar. The backup must already equal the working file while the terminal
        // still has its records.
        copiaAntesDoApagar = backup().size() == 1 && ler(coleta.ultimaCopia()) == ler(coleta.arquivoEmTrabalho());
        terminalIntactoNaPausa = !apagou(sim);
    };
    tela.destinos = {destino(QStringLiteral("fazenda"))};
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);

    coleta.Coletar(Porta);

    EXPECT_TRUE(copiaAntesDoApagar);
    EXPECT_TRUE(terminalIntactoNaPausa);
    EXPECT_TRUE(sim.eventos().contains(QStringLiteral("RST 3 registros apagados")));
    ASSERT_EQ(backup().size(), 1);
    const std::optional<ColetaGuardada> guardada = lerNomeDeBackup(backup().first());
    ASSERT_TRUE(guardada);
    EXPECT_EQ(guardada->coletor, QStringLiteral("000123"));
    // The backup's name holds the time in whole seconds, so the milliseconds are cut from the
    // lower limit as well. A start at 10:00:05.700 becomes 10:00:04.700 and then 10:00:04.000.
    EXPECT_GE(guardada->momento, antes.addMSecs(-antes.time().msec()));
    EXPECT_LE(guardada->momento, QDateTime::currentDateTime());
    EXPECT_TRUE(backup().first().endsWith(QStringLiteral(".APO")));

    // The answer was "fazenda" without an extension, and .apo was added to it. The copy in BACKUP/
    // ends in .APO.
    const QByteArray salvo = ler(destino(QStringLiteral("fazenda.apo")));
    EXPECT_TRUE(salvo.contains(" 000123")) << salvo.constData();
    EXPECT_EQ(salvo, ler(coleta.ultimaCopia()));
    // The working file goes away only because the collection was saved elsewhere; the cancelled
    // save in SalvarPodeSerRepetidoOuDeixado keeps it.
    EXPECT_FALSE(QFile::exists(coleta.arquivoColeta()));
    EXPECT_EQ(tela.avisos, QStringList{ColetaDeCampo::MensagemSalvo});
    EXPECT_EQ(proprias(tela.status),
              (QStringList{QStringLiteral("Dados coletados com sucesso!"), QString(), QStringLiteral("Coletor limpo"),
                           QStringLiteral("Arquivo salvo com sucesso: ") + QDir::toNativeSeparators(destino(QStringLiteral("fazenda.apo")))}));
}

TEST_F(ColetaNoCampo, ColetaDeixadaPorOutraExecucaoVaiParaBackupComSeuProprioColetor)
{
    const QByteArray sobra = " 20260301063000 31 A0000000000003 000999\r\n";
    // The leftover comes from terminal 000999 and the simulator answers as 000123. The backup of
    // the leftover must take its number from its own lines, not from the terminal now connected.
    gravarArquivo(pasta.path(), QStringLiteral("COLETA.txt"), sobra);
    Simulador sim({QStringLiteral("--registros"), descrever(Registros)});
    mapearPorta(Porta, sim.dispositivo());
    tela.destinos = {destino(QStringLiteral("hoje.apo"))};

    coleta.Coletar(Porta);

    const QStringList arquivos = backup();
    ASSERT_EQ(arquivos.size(), 2) << arquivos.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(arquivos[0].startsWith(QStringLiteral("000123_")));
    EXPECT_TRUE(arquivos[1].startsWith(QStringLiteral("000999_")));
    EXPECT_EQ(ler(QDir(pastaDeBackup(pasta.path())).filePath(arquivos[1])), sobra);
    const QByteArray salvo = ler(destino(QStringLiteral("hoje.apo")));
    EXPECT_TRUE(salvo.contains(" 000123") && !salvo.contains("000999")) << "the saved file is this terminal's collection";
    EXPECT_TRUE(sim.eventos().contains(QStringLiteral("RST 3 registros apagados")));
}

TEST_F(ColetaNoCampo, SobraQueOBackupJaGuardaNaoEGuardadaDuasVezes)
{
    const QByteArray sobra = " 20260301063000 31 A0000000000003 000999\r\n";
    gravarArquivo(pasta.path(), QStringLiteral("COLETA.txt"), sobra);
    QDir().mkpath(pastaDeBackup(pasta.path()));
    // Same contents as the leftover under an earlier name. The simulator has no records, so a
    // second file in BACKUP/ could only come from the leftover being stored again.
    gravarArquivo(pastaDeBackup(pasta.path()), QStringLiteral("000999_20260301070000.APO"), sobra);
    Simulador sim({});
    mapearPorta(Porta, sim.dispositivo());

    coleta.Coletar(Porta);

    EXPECT_EQ(backup(), QStringList{QStringLiteral("000999_20260301070000.APO")});
    EXPECT_FALSE(QFile::exists(coleta.arquivoColeta()));
    EXPECT_TRUE(tela.erros.isEmpty());
}

TEST_F(ColetaNoCampo, BackupQueNaoPodeSerGravadoNaoApagaOTerminal)
{
    // A file where the folder should be: BACKUP/ cannot be made.
    gravarArquivo(pasta.path(), QStringLiteral("BACKUP"), "não é uma pasta");
    Simulador sim({QStringLiteral("--registros"), descrever(Registros)});
    mapearPorta(Porta, sim.dispositivo());

    coleta.Coletar(Porta);

    ASSERT_EQ(tela.erros.size(), 1);
    EXPECT_TRUE(tela.erros[0].startsWith(QStringLiteral("Não foi possível guardar a cópia da coleta em BACKUP"))) << tela.erros[0].toStdString();
    EXPECT_TRUE(tela.erros[0].contains(QStringLiteral("O coletor não foi apagado")));
    // Without a copy in BACKUP/ the erase must not happen. The collection also ends there: no save
    // dialog opens, and the records stay both in the terminal and in the working file.
    EXPECT_FALSE(apagou(sim));
    EXPECT_TRUE(ler(coleta.arquivoColeta()).contains(" 000123")) << "the records stay on disk as well";
    EXPECT_EQ(tela.dialogos, 0);
}

TEST_F(ColetaNoCampo, SalvarPodeSerRepetidoOuDeixado)
{
    Simulador sim({QStringLiteral("--registros"), descrever(Registros)});
    mapearPorta(Porta, sim.dispositivo());
    // Cancel and choose again, then the working file itself (refused), then cancel and leave.
    tela.destinos = {QString(), coleta.arquivoColeta(), QString()};
    // The first cancel takes true and asks again. The working file is refused with a notice and
    // leads to another dialog without using an answer from this list. The last cancel takes false
    // and leaves, which makes three dialogs.
    tela.outraVez = {true, false};

    coleta.Coletar(Porta);

    EXPECT_EQ(tela.dialogos, 3);
    EXPECT_EQ(tela.avisos, QStringList{QStringLiteral("Escolha outro nome: este é o arquivo de trabalho da coleta.")});
    EXPECT_TRUE(ler(coleta.arquivoColeta()).contains(" 000123")) << "a collection not saved elsewhere stays";
    EXPECT_EQ(tela.status.last(),
              QStringLiteral("Coleta não salva em outro local. Ela continua em: ") + QDir::toNativeSeparators(coleta.arquivoColeta()));
    EXPECT_EQ(backup().size(), 1);
}

TEST_F(ColetaNoCampo, DestinoQueNaoPodeSerGravadoMantemAColetaEPedeOutro)
{
    Simulador sim({QStringLiteral("--registros"), descrever(Registros)});
    mapearPorta(Porta, sim.dispositivo());
    // Not even root can create a file under /proc, so the first destination fails for any user.
    // The second ends in .APO and must be used as typed, since an extension in capitals counts as
    // present.
    tela.destinos = {QStringLiteral("/proc/nao-gravavel/coleta.apo"), destino(QStringLiteral("outra.APO"))};

    coleta.Coletar(Porta);

    ASSERT_EQ(tela.erros.size(), 1);
    EXPECT_TRUE(tela.erros[0].startsWith(QStringLiteral("Não foi possível salvar o arquivo /proc/nao-gravavel/coleta.apo (")))
        << tela.erros[0].toStdString();
    EXPECT_TRUE(ler(destino(QStringLiteral("outra.APO"))).contains(" 000123"));
    EXPECT_FALSE(QFile::exists(coleta.arquivoColeta()));
}

struct CasoSemColeta {
    // Also becomes the last part of the test's name, where GoogleTest allows only letters, digits
    // and underscores, and each name must be unique.
    const char* nome;
    QStringList opcoes; // of the simulator; {"-"}: the port points nowhere
    QStringList esperado; // the window's own status lines
};

// GoogleTest finds this by the type of its argument, so it has to stay in the same namespace as
// CasoSemColeta. Without it a failure would print the bytes of the struct.
void PrintTo(const CasoSemColeta& caso, std::ostream* saida)
{
    *saida << caso.nome;
}

class ColetaQueNaoChega : public ColetaNoCampo, public ::testing::WithParamInterface<CasoSemColeta> {};

TEST_P(ColetaQueNaoChega, NadaEGuardadoNemApagado)
{
    const CasoSemColeta& caso = GetParam();
    // Stays empty in the case where the port leads nowhere; there is then no terminal that could
    // have been erased.
    std::optional<Simulador> sim;
    if (caso.opcoes == QStringList{QStringLiteral("-")}) {
        mapearPorta(Porta, QStringLiteral("/dev/nao-existe"));
    } else {
        QStringList opcoes = caso.opcoes;
        // The cases are built before any fixture exists, so they cannot know the path of the
        // records file in the temporary folder. REGISTROS stands in its place until here. The
        // match is case-sensitive and leaves the option --registros alone.
        opcoes.replaceInStrings(QStringLiteral("REGISTROS"), descrever(Registros));
        sim.emplace(opcoes);
        mapearPorta(Porta, sim->dispositivo());
    }

    coleta.Coletar(Porta);

    EXPECT_EQ(proprias(tela.status), caso.esperado);
    EXPECT_TRUE(backup().isEmpty());
    EXPECT_EQ(tela.dialogos, 0);
    if (sim) {
        EXPECT_FALSE(apagou(*sim));
    }
}

// The port does not open, the terminal does not answer, the stream is damaged, or there is nothing
// to collect. The last two start with the same success line, so only the lines after it tell them
// apart, and each case compares the whole list.
INSTANTIATE_TEST_SUITE_P(
    Casos, ColetaQueNaoChega,
    ::testing::Values(CasoSemColeta{"PortaAusente", {QStringLiteral("-")}, {quarvo::MensagemPortaNaoAbriu}},
                      CasoSemColeta{"TerminalMudo", {QStringLiteral("--silencioso")}, quarvo::RelogioSemResposta},
                      CasoSemColeta{"SomaErrada",
                                    {QStringLiteral("--registros"), QStringLiteral("REGISTROS"), QStringLiteral("--corromper"), QStringLiteral("20")},
                                    {QStringLiteral("Dados coletados com sucesso!"), QString(),
                                     QStringLiteral("A coleta não foi gravada (erro na recepção ou na gravação do arquivo). "
                                                    "Os registros continuam no coletor: colete novamente.")}},
                      CasoSemColeta{"TerminalVazio", {}, {QStringLiteral("Dados coletados com sucesso!"), quarvo::MensagemColetorVazio, QString()}}),
    [](const ::testing::TestParamInfo<CasoSemColeta>& caso) { return std::string(caso.param.nome); });

TEST_F(ColetaNoCampo, CodigoDeColetorInvalidoDescartaOArquivoSemApagar)
{
    // The stream decoder accepts a letter in the terminal number, so this refusal belongs to the
    // field program. Unlike after a failed backup, the working file is removed, but the records
    // are still in the terminal.
    Simulador sim({QStringLiteral("--registros"), descrever(Registros), QStringLiteral("--terminal"), QStringLiteral("00A123")});
    mapearPorta(Porta, sim.dispositivo());

    coleta.Coletar(Porta);

    EXPECT_EQ(tela.avisos, QStringList{QStringLiteral("Codigo do relógio inválido. \nCódigo lido: \"00A123\"\nFavor verificar")});
    EXPECT_FALSE(QFile::exists(coleta.arquivoColeta()));
    EXPECT_TRUE(backup().isEmpty());
    EXPECT_FALSE(apagou(sim));
}

TEST_F(ColetaNoCampo, DataHoraAcertaORelogio)
{
    Simulador sim({});
    mapearPorta(Porta, sim.dispositivo());
    coleta.DataHora(Porta);
    EXPECT_EQ(proprias(tela.status), QStringList{QStringLiteral("Envio de data/hora realizado com sucesso!")});
    // Only the start of the event is compared, because the success message alone would not show
    // that the command reached the simulator.
    EXPECT_TRUE(sim.eventos().join(QLatin1Char('|')).contains(QStringLiteral("CLK ")));
}

} // namespace
