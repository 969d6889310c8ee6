/*
 * Carries out the terminal actions as a chain of steps that report through the interface and
 * return whether the goal was reached. Collecting and erasing share one path: a pending file is
 * imported first and ends the action; otherwise the port is taken, the records are received into
 * the run's folder and checked, the terminal is erased and the file imported. The details of the
 * outcome stay in public fields such as fimDaColeta, arquivoDeixado and ultimoFim, to be read once
 * the action has returned.
 */
#include "core/collection/workflow.h"

#include "core/base/errors.h"
#include "core/base/files/work_area.h"
#include "core/base/text/numbers.h"
#include "core/db/connection.h"
#include "core/session.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace quarvo {

// The four references are kept, so their objects must outlive this one. A change to the session,
// such as another PortaIButton, counts from the next use on.
FluxoColeta::FluxoColeta(Conexao& conexao, const SessaoAtual& sessao, Terminal& terminal, InterfaceColeta& interface)
    : conexao_(conexao), sessao_(sessao), terminal_(terminal), interface_(interface)
{}

QString FluxoColeta::arquivoPendente() const
{
    return QDir(sessao_.PastaSistema).filePath(ArquivoColeta);
}

// Where this run receives the terminal's records: a folder of its own, so
// that two runs at once never share a collection file.
std::unique_ptr<AreaDeTrabalho> FluxoColeta::novaArea() const
{
    // A collection left unimported stays in the run's folder: a field
    // program sharing the folder takes its own COLETA.txt into BACKUP/.
    return std::make_unique<AreaDeTrabalho>(sessao_.PastaSistema, QStringLiteral("COLETA"), ArquivoColeta, AreaDeTrabalho::Sobra::NaPropriaPasta,
                                            QStringList{QStringLiteral("TempCol.qtv"), QStringLiteral("COLETA.ERR")});
}

// The port is held for as long as the returned object lives; the caller gives it up early by
// resetting the pointer, as coletarEApagar does before the import.
std::unique_ptr<TravaDaPorta> FluxoColeta::tomarPorta()
{
    const int porta = sessao_.PortaIButton;
    return std::make_unique<TravaDaPorta>(
        terminal_.dispositivo(porta), porta, [&] { interface_.mostrarStatus(mensagemAguardandoPorta(porta)); },
        [&](int ms) { interface_.aguardar(ms); });
}

// Code -1 tells of an empty terminal only for callers that pass true. DataHora passes false, since
// an empty memory says nothing about the clock, and -1 then shows no line.
void FluxoColeta::avisarResultado(int resultado, bool semRegistrosEmMenosUm)
{
    if (resultado == 1)
        for (const QString& linha : RelogioSemResposta)
            interface_.mostrarStatus(linha);
    else if (resultado == 2)
        for (const QString& linha : portaNaoAbriu(terminal_, sessao_.PortaIButton))
            interface_.mostrarStatus(linha);
    else if (resultado == -1 && semRegistrosEmMenosUm)
        interface_.mostrarStatus(MensagemTerminalVazio);
}

// A collection file an earlier run left (COLETA.txt, or one in the folder
// of a run that ended before importing it) is taken by this run alone.
bool FluxoColeta::importarPendente()
{
    // Cleared before the early return, so that true from an earlier action does not survive a call
    // that finds nothing pending.
    importouPendente = false;
    const auto area = novaArea();
    if (!area->tomarSobra())
        return false;
    importouPendente = true;
    interface_.informar(QStringLiteral("Existe uma coleta para ser importada. Clique em OK para importar agora"));
    // The outcome of this import is not returned: true from here means only that a pending file
    // was dealt with. The area goes along so that importar can leave the file in place before it
    // shows a backup failure.
    importar(area->arquivo(), area.get());
    deixarOQueFicou(*area);
    return true;
}

// Only the first line is looked at. CodigoColetor keeps what was read even when the check fails,
// and importar later passes it on to ImportarColeta.
bool FluxoColeta::verificarColetor(const QString& arquivo)
{
    QFile f(arquivo);
    // Another run may have imported and moved the file since it was chosen.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        interface_.mostrarErro(f.exists() ? f.errorString() : QStringLiteral("Arquivo não encontrado: %1").arg(QDir::toNativeSeparators(arquivo)));
        return false;
    }
    // Latin-1 turns each byte into one character, so the fixed positions below count bytes of the
    // file.
    const QString primeira = QString::fromLatin1(f.readLine());
    // Characters 35 to 40 of the line. A shorter line gives a cut or empty text, not an error.
    CodigoColetor = primeira.mid(34, 6);
    const std::optional<qint64> codigo = inteiro(CodigoColetor);
    if (!codigo) {
        interface_.informar(QStringLiteral("Codigo do relógio inválido. \nCódigo lido: \"%1\"\nFavor verificar").arg(CodigoColetor));
        return false;
    }
    // Both the collector and the unit must match, so a collector registered in another unit gives
    // no row and is refused like an unknown one.
    QSqlQuery coletor = conexao_.executar(conexao_.dialeto().ajustarNolock(QStringLiteral(
                                              "select * from tbcoletor with (nolock) where idcoletor = :pidcoletor and idunidade =:pidunidade")),
                                          {{QStringLiteral("pidcoletor"), *codigo}, {QStringLiteral("pidunidade"), sessao_.IdUnidade}});
    if (!coletor.next()) {
        interface_.informar(QStringLiteral("Coletor não pertence a unidade. Favor verificar. \nCódigo do relógio: \"%1\"").arg(CodigoColetor));
        return false;
    }
    return true;
}

// A collection the action could not consume stays for a later one.
void FluxoColeta::deixarOQueFicou(AreaDeTrabalho& area)
{
    // An empty answer leaves arquivoDeixado as it is: importar may already have stored the path
    // there after a failed backup copy.
    if (const QString deixado = area.deixarArquivo(); !deixado.isEmpty())
        arquivoDeixado = deixado;
}

// Turns the exception into a message and false. coletarEApagar asks before it erases the terminal;
// importar asks again because it is also reached with pending and chosen files.
bool FluxoColeta::importacaoPossivel()
{
    try {
        exigirImportacaoPossivel(conexao_);
        return true;
    } catch (const Erro& erro) {
        interface_.mostrarErro(erro.mensagem());
        return false;
    }
}

// area is the run's folder that holds the file, or null for a file the user chose.
bool FluxoColeta::importar(const QString& arquivo, AreaDeTrabalho* area)
{
    originalMantido.clear();
    // An import that ends in an exception leaves this at Concluida too. importou_ tells the two
    // cases apart, which is why ultimaImportacaoGuardada looks at both.
    ultimoFim = ResultadoImportacao::Fim::Concluida;
    importou_ = false;
    if (!importacaoPossivel()) {
        fimDaColeta = FimDaColeta::ImportacaoIndisponivel;
        return false;
    }
    try {
        ResultadoImportacao r;
        // The connection is a parameter so that executarImportacao may supply another one. The
        // result and the path are captured by reference and r is read right after the call, so
        // executarImportacao must return only when the work has ended, and must let its exceptions
        // through to the handlers below.
        const auto trabalho = [&](Conexao& conexao) {
            r = ImportarColeta(
                arquivo, conexao, sessao_, CodigoColetor, [this](const QString& l) { interface_.mostrarStatus(l); }, forcarReimportacao);
        };
        if (executarImportacao)
            executarImportacao(trabalho);
        else
            trabalho(conexao_);
        ultimoFim = r.fim;
        interface_.informar(r.mensagem);
        // JaImportado also returns false here; coletarEApagar consults ultimoFim to count it as
        // success.
        if (r.fim != ResultadoImportacao::Fim::Concluida)
            return false;
        importou_ = true;
        if (!r.originalMantido.isEmpty()) {
            originalMantido = r.originalMantido;
            interface_.mostrarErro(mensagemOriginalMantido(r.originalMantido));
        }
        interface_.coletaImportada(r);
        return true;
    } catch (const ErroCopiaDeSeguranca& erro) {
        // The file is left for a later run before the user reads where it is.
        arquivoDeixado = area ? area->deixarArquivo() : QString();
        interface_.mostrarErro(erro.mensagemCom(arquivoDeixado.isEmpty() ? arquivo : arquivoDeixado));
        return false;
    } catch (const Erro& erro) {
        interface_.mostrarErro(erro.mensagem());
        return false;
    }
}

// Without comVerificacao the collector's unit is not checked, but the records are still received,
// and imported after the erase. Each return before the call to apagar leaves the records on the
// terminal.
bool FluxoColeta::coletarEApagar(bool comVerificacao)
{
    fimDaColeta = FimDaColeta::Concluida;
    auto porta = tomarPorta();
    const auto area = novaArea();
    const int resultado = terminal_.coletar(sessao_.PortaIButton, area->arquivo());
    if (resultado != 0) {
        fimDaColeta = resultado == 2 ? FimDaColeta::PortaNaoAbriu : FimDaColeta::SemResposta;
        avisarResultado(resultado, true);
        return false;
    }
    // A zero result is not enough: reception is asked about separately, before anything is erased.
    if (terminal_.recepcaoFalhou()) {
        fimDaColeta = FimDaColeta::ErroRecepcao;
        return false;
    }
    interface_.mostrarStatus(QStringLiteral("Dados coletados com sucesso!"));
    // A successful collection without a file means there were no records, so the goal is reached
    // with nothing to erase or import.
    if (!QFile::exists(area->arquivo())) {
        interface_.mostrarStatus(MensagemColetorVazio);
        interface_.mostrarStatus(QString());
        return true;
    }
    interface_.mostrarStatus(QString());
    if (comVerificacao && !verificarColetor(area->arquivo())) {
        fimDaColeta = FimDaColeta::ColetorNaoCadastrado;
        // Dropped so that it does not stay behind as a pending collection, which the next action
        // would import without this check. The terminal still has the records.
        QFile::remove(area->arquivo());
        return false;
    }
    // Erased only when the records can go into the database: otherwise the
    // terminal keeps them, as for a collector of another unit.
    if (!importacaoPossivel()) {
        fimDaColeta = FimDaColeta::ImportacaoIndisponivel;
        QFile::remove(area->arquivo());
        return false;
    }
    interface_.aguardar(2000);
    // A failed erase does not stop the action, because the records are already on disk. With
    // apagado 1 and a good import, the result is true and fimDaColeta is ImportadaSemApagar.
    const int apagado = terminal_.apagar(sessao_.PortaIButton);
    if (apagado == 0)
        interface_.mostrarStatus(QStringLiteral("Coletor limpo"));
    else
        avisarResultado(apagado, true);
    porta.reset(); // the import needs no port: another terminal may be collected meanwhile
    // A file refused as already imported holds records that are stored: the
    // collection reached its goal.
    const bool importado = importar(area->arquivo(), area.get()) || ultimoFim == ResultadoImportacao::Fim::JaImportado;
    deixarOQueFicou(*area);
    // Replaces an end that importar set itself, such as ImportacaoIndisponivel: by now the erase
    // has been tried, so nothing-was-erased would no longer hold.
    if (!importado)
        fimDaColeta = FimDaColeta::FalhaImportacao;
    else if (apagado != 0)
        fimDaColeta = FimDaColeta::ImportadaSemApagar;
    return importado;
}

// False after a pending import does not mean that import failed, only that the terminal was not
// read; importouPendente tells the caller so.
bool FluxoColeta::Coletar()
{
    interface_.limparStatus();
    fimDaColeta = FimDaColeta::Concluida;
    arquivoDeixado.clear();
    if (importarPendente())
        return false;
    return coletarEApagar(true);
}

// Erasing goes through a full collection, so the records reach the disk first. The status lines
// are not cleared here, unlike in Coletar.
bool FluxoColeta::Apagar()
{
    fimDaColeta = FimDaColeta::Concluida;
    arquivoDeixado.clear();
    if (importarPendente())
        return false;
    return coletarEApagar(false);
}

// When a pending file is taken, arquivoEscolhido is not looked at in this call and has to be asked
// for again.
bool FluxoColeta::Importar(const QString& arquivoEscolhido)
{
    interface_.limparStatus();
    fimDaColeta = FimDaColeta::Concluida;
    arquivoDeixado.clear();
    if (importarPendente())
        return false;
    const QString arquivo = arquivoEscolhido.isEmpty() ? interface_.escolherArquivo() : arquivoEscolhido;
    if (arquivo.isEmpty())
        return false;
    if (!verificarColetor(arquivo))
        return false;
    return importar(arquivo);
}

bool FluxoColeta::DataHora()
{
    interface_.limparStatus();
    fimDaColeta = FimDaColeta::Concluida;
    // Taken before the time is read: the wait for another run may be long, and a time formatted
    // earlier would set the clock late.
    const auto porta = tomarPorta();
    const int resultado =
        terminal_.acertarDataHora(sessao_.PortaIButton, QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    if (resultado == 0)
        interface_.mostrarStatus(QStringLiteral("Envio de data/hora realizado com sucesso!"));
    else
        avisarResultado(resultado, false);
    if (resultado == 1)
        fimDaColeta = FimDaColeta::SemResposta;
    else if (resultado == 2)
        fimDaColeta = FimDaColeta::PortaNaoAbriu;
    return resultado == 0;
}

} // namespace quarvo
