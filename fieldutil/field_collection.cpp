/*
 * Runs a field collection from port to saved file, and sets the terminal's clock. Coletar takes
 * the port, clears leftovers of earlier runs, receives into a work file, copies that to BACKUP/,
 * and only then erases the terminal and offers the user a copy elsewhere. Steps report failure by
 * a reason text or false, and a failure before the backup ends the run with the terminal
 * untouched. DataHora shares the port lock and the result messages.
 */
#include "fieldutil/field_collection.h"

#include "core/base/files/file_writing.h"
#include "core/base/files/work_area.h"
#include "core/base/terminal.h"
#include "core/base/text/numbers.h"
#include "fieldutil/backup_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <memory>

namespace fieldcol {

using quarvo::copiarConferindo;

const QString ColetaDeCampo::MensagemSalvo = QStringLiteral("Arquivo de dados da coleta foi salvo com sucesso!");

namespace {

QString primeiraLinha(const QString& arquivo)
{
    // Latin-1 turns each byte into one character, so the column positions codigoDoColetor cuts at
    // are byte positions in the file. The line break, if there is one, stays in the text.
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readLine()) : QString();
}

QByteArray conteudo(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool codigoValido(const QString& codigo)
{
    return quarvo::inteiro(codigo).has_value();
}

// canonicalFilePath resolves links but is empty for a file that does not exist. Without the
// absolute path as a fallback, two different missing files would compare as equal.
bool mesmoArquivo(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.exists() ? fa.canonicalFilePath() : fa.absoluteFilePath();
    const QString cb = fb.exists() ? fb.canonicalFilePath() : fb.absoluteFilePath();
    return ca == cb;
}

} // namespace

ColetaDeCampo::ColetaDeCampo(QString pastaPrograma, quarvo::Terminal& terminal, InterfaceCampo& interface)
    : pastaPrograma_(std::move(pastaPrograma)), terminal_(terminal), interface_(interface)
{}

QString ColetaDeCampo::arquivoColeta() const
{
    return QDir(pastaPrograma_).filePath(quarvo::ArquivoColeta);
}

// Translates the terminal's result codes into status lines: 1 for no answer, 2 for a port that did
// not open, -1 for an empty terminal. Other values, 0 included, show nothing, so callers report
// success themselves.
void ColetaDeCampo::avisarResultado(int resultado, int porta)
{
    if (resultado == 1)
        for (const QString& linha : quarvo::RelogioSemResposta)
            interface_.mostrarStatus(linha);
    else if (resultado == 2)
        for (const QString& linha : quarvo::portaNaoAbriu(terminal_, porta))
            interface_.mostrarStatus(linha);
    else if (resultado == -1)
        interface_.mostrarStatus(quarvo::MensagemTerminalVazio);
}

// Held through a pointer so that Coletar can release the port before the end of its scope;
// DataHora just keeps it until it returns.
std::unique_ptr<quarvo::TravaDaPorta> ColetaDeCampo::tomarPorta(int porta)
{
    return std::make_unique<quarvo::TravaDaPorta>(
        terminal_.dispositivo(porta), porta, [&] { interface_.mostrarStatus(quarvo::mensagemAguardandoPorta(porta)); },
        [&](int ms) { interface_.aguardar(ms); });
}

// A collection an earlier run left (a save that was given up, a program
// that was killed) is kept in BACKUP/ under its own collector, so that it
// can never pass for the terminal collected now. One that holds nothing, or
// that BACKUP/ already holds byte for byte, is simply removed.
bool ColetaDeCampo::guardarSobras(quarvo::AreaDeTrabalho& area)
{
    // Each turn deals with one leftover and must remove it before the next is taken. Any failure
    // returns false, and Coletar then stops before it talks to the terminal.
    while (area.tomarSobra()) {
        const QString arquivo = area.arquivo();
        const QByteArray bytes = conteudo(arquivo);
        const QString codigo = codigoDoColetor(primeiraLinha(arquivo));
        const QDir backup(pastaDeBackup(pastaPrograma_));
        // Content of nothing but white space counts as already kept, so it goes straight to the
        // removal below.
        bool jaGuardada = bytes.trimmed().isEmpty();
        // Only copies of the same collector can match, so the others are not read. The whole
        // content is compared because the time in a name is that of the copy, not of the records.
        if (!jaGuardada && codigoValido(codigo))
            for (const QString& nome : backup.entryList({codigo + QStringLiteral("_*.apo")}, QDir::Files))
                if (conteudo(backup.filePath(nome)) == bytes) {
                    jaGuardada = true;
                    break;
                }
        QString destino, motivo;
        if (!jaGuardada) {
            const QDateTime agora = QDateTime::currentDateTime();
            // Without a valid code the file is kept as COLETA_ plus the time, with .txt. That
            // extension keeps it out of coletasGuardadas, which lists *.apo under a collector.
            motivo = codigoValido(codigo) ? copiarParaBackup(arquivo, nomeDeBackup(codigo, agora), QStringLiteral(".APO"), destino)
                                          : copiarParaBackup(arquivo, QStringLiteral("COLETA_") + agora.toString(QStringLiteral("yyyyMMddHHmmss")),
                                                             QStringLiteral(".txt"), destino);
        }
        // motivo is still empty when no copy was needed, so this removes both duplicates and files
        // just copied, but never one whose copy failed.
        if (motivo.isEmpty() && !QFile::remove(arquivo))
            motivo = QStringLiteral("não foi possível remover %1").arg(QDir::toNativeSeparators(arquivo));
        if (!motivo.isEmpty()) {
            interface_.mostrarErro(QStringLiteral("Existe uma coleta anterior que não foi salva (%1) e não foi possível guardá-la em BACKUP (%2).\n"
                                                  "A coleta não foi feita.")
                                       .arg(QDir::toNativeSeparators(area.deixarArquivo()), motivo));
            return false;
        }
        if (!destino.isEmpty()) {
            interface_.mostrarStatus(QStringLiteral("Coleta anterior guardada em: ") + QDir::toNativeSeparators(destino));
            interface_.mostrarStatus(QString());
        }
    }
    return true;
}

// Copies arquivo into BACKUP/ as base + extensao under a free name, reserved
// so that no other run's copy is replaced, and verified; returns the reason
// when it could not.
QString ColetaDeCampo::copiarParaBackup(const QString& arquivo, const QString& base, const QString& extensao, QString& destino) const
{
    const QDir backup(pastaDeBackup(pastaPrograma_));
    // mkpath also succeeds when the folder is already there, so only a real failure to create it
    // ends here.
    if (!backup.mkpath(QStringLiteral(".")))
        return QStringLiteral("não foi possível criar a pasta %1").arg(QDir::toNativeSeparators(backup.path()));
    return quarvo::copiarParaNomeLivre(arquivo, backup, base, extensao, destino);
}

// Must succeed before the terminal is erased: false makes Coletar return with the records still in
// it. ultimaCopia_ is set only on success.
bool ColetaDeCampo::guardarNoBackup(quarvo::AreaDeTrabalho& area, const QString& coletor)
{
    QString destino;
    const QString motivo = copiarParaBackup(area.arquivo(), nomeDeBackup(coletor, QDateTime::currentDateTime()), QStringLiteral(".APO"), destino);
    if (!motivo.isEmpty()) {
        interface_.mostrarErro(QStringLiteral("Não foi possível guardar a cópia da coleta em BACKUP (%1).\n"
                                              "O coletor não foi apagado; os dados continuam nele e em %2.")
                                   .arg(motivo, QDir::toNativeSeparators(area.deixarArquivo())));
        return false;
    }
    ultimaCopia_ = destino;
    return true;
}

// Repeats until a copy succeeds or the user gives up. Giving up loses nothing, since BACKUP/ has
// its copy and the work file is left in place for the next run.
void ColetaDeCampo::salvarCopia(quarvo::AreaDeTrabalho& area)
{
    for (;;) {
        QString destino = interface_.escolherDestino();
        if (destino.isEmpty()) {
            if (interface_.escolherOutraVez(area.arquivoDaPastaDoPrograma()))
                continue;
            interface_.mostrarStatus(QStringLiteral("Coleta não salva em outro local. Ela continua em: ")
                                     + QDir::toNativeSeparators(area.deixarArquivo()));
            return;
        }
        // Done before the comparison below, so that the name checked is the one written: "dados"
        // becomes "dados.apo", while "dados.txt" stays.
        if (QFileInfo(destino).suffix().isEmpty())
            destino += QStringLiteral(".apo");
        // The program folder's COLETA.txt is where runs leave collections
        // for later: a save there could replace another run's.
        if (mesmoArquivo(destino, area.arquivo()) || mesmoArquivo(destino, area.arquivoDaPastaDoPrograma())) {
            interface_.informar(QStringLiteral("Escolha outro nome: este é o arquivo de trabalho da coleta."));
            continue;
        }
        // An empty reason means success; otherwise the work file is still whole and the user picks
        // another place.
        const QString motivo = copiarConferindo(area.arquivo(), destino);
        if (!motivo.isEmpty()) {
            interface_.mostrarErro(
                QStringLiteral("Não foi possível salvar o arquivo %1 (%2).\nEscolha outro local.").arg(QDir::toNativeSeparators(destino), motivo));
            continue;
        }
        // Removed only after the copy succeeded; left behind, it would be taken for an unsaved
        // collection.
        QFile::remove(area.arquivo());
        interface_.mostrarStatus(QStringLiteral("Arquivo salvo com sucesso: ") + QDir::toNativeSeparators(destino));
        interface_.informar(MensagemSalvo);
        return;
    }
}

void ColetaDeCampo::Coletar(int porta)
{
    interface_.limparStatus();
    // Cleared at the start, so a run that fails does not present the previous run's copy as its
    // own.
    ultimaCopia_.clear();
    // Declared before area, so on the early returns the work area is finished with while the port
    // is still held.
    auto trava = tomarPorta(porta);
    quarvo::AreaDeTrabalho area(pastaPrograma_, QStringLiteral("CAMPO"), quarvo::ArquivoColeta, quarvo::AreaDeTrabalho::Sobra::NoNomeDeSempre,
                                {QStringLiteral("TempCol.qtv"), QStringLiteral("COLETA.ERR")});
    emTrabalho_ = area.arquivo();
    // Clears the path on every way out, exceptions included, so arquivoEmTrabalho() is empty once
    // Coletar ends.
    const auto fim = qScopeGuard([&] { emTrabalho_.clear(); });
    if (!guardarSobras(area))
        return;
    const int resultado = terminal_.coletar(porta, area.arquivo());
    if (resultado != 0) {
        avisarResultado(resultado, porta);
        return;
    }
    interface_.mostrarStatus(QStringLiteral("Dados coletados com sucesso!"));
    // A result of 0 does not prove the file was written whole, so this is asked separately, ahead
    // of the backup and the erasing.
    if (terminal_.recepcaoFalhou()) {
        interface_.mostrarStatus(QString());
        interface_.mostrarStatus(QStringLiteral("A coleta não foi gravada (erro na recepção ou na gravação do arquivo). "
                                                "Os registros continuam no coletor: colete novamente."));
        return;
    }
    if (!QFile::exists(area.arquivo())) {
        interface_.mostrarStatus(quarvo::MensagemColetorVazio);
        interface_.mostrarStatus(QString());
        return;
    }
    interface_.mostrarStatus(QString());
    const QString primeira = primeiraLinha(area.arquivo());
    if (primeira.trimmed().isEmpty()) {
        interface_.informar(QStringLiteral("Sem dados para coletar!"));
        return;
    }
    const QString coletor = codigoDoColetor(primeira);
    if (!codigoValido(coletor)) {
        interface_.informar(QStringLiteral("Codigo do relógio inválido. \nCódigo lido: \"%1\"\nFavor verificar").arg(coletor));
        // The terminal has not been erased on this path, so removing the file discards only this
        // run's reading of it.
        QFile::remove(area.arquivo());
        return;
    }
    if (!guardarNoBackup(area, coletor))
        return;
    interface_.aguardar(2000);
    const int apagado = terminal_.apagar(porta);
    // A failed erase is reported but does not stop the run: the records are already in BACKUP/ and
    // the user can still save them.
    if (apagado == 0)
        interface_.mostrarStatus(QStringLiteral("Coletor limpo"));
    else
        avisarResultado(apagado, porta);
    trava.reset(); // the user may take his time choosing where to save
    salvarCopia(area);
}

void ColetaDeCampo::DataHora(int porta)
{
    interface_.limparStatus();
    const auto trava = tomarPorta(porta);
    // The clock is read after the port is taken, so time spent waiting for another run does not
    // make the value sent stale.
    const int resultado = terminal_.acertarDataHora(porta, QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    if (resultado == 0)
        interface_.mostrarStatus(QStringLiteral("Envio de data/hora realizado com sucesso!"));
    else if (resultado != -1)
        avisarResultado(resultado, porta);
}

} // namespace fieldcol
