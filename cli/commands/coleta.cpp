// quarvo-cli importar, coletar and datahora: the collection window's three
// buttons, its messages as lines of text.
#include "cli/command_line.h"
#include "cli/command_rights.h"
#include "core/link/terminal_link.h"

#include "core/base/errors.h"
#include "core/collection/workflow.h"
#include "core/db/connection.h"
#include "core/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace quarvo {

namespace {

// The collection window's messages as lines of text.
class SaidaTexto : public InterfaceColeta {
public:
    // Lines already printed cannot be taken back, so there is nothing to clear.
    void limparStatus() override {}
    void mostrarStatus(const QString& linha) override { escreverStatus(linha); }
    void informar(const QString& texto) override { escrever(stdout, texto); }
    void mostrarErro(const QString& texto) override { escrever(stderr, texto); }
    void aguardar(int ms) override { QThread::msleep(ms); }
    // There is no file dialog in a shell; the path comes from the arguments instead.
    QString escolherArquivo() override { return {}; }
    void coletaImportada(const ResultadoImportacao& r) override { escrever(stdout, QStringLiteral("Apontamentos gravados: %1").arg(r.apontamentos)); }
};

} // namespace

// One body serves the three commands: comando picks both the action checked at sign-in and the
// branch below. The last branch takes whatever is not importar or coletar, so a new command needs
// a branch of its own.
int comColeta(const OpcoesGlobais& g, const QString& comando, const QStringList& argumentos)
{
    SessaoAtual sessao;
    Conexao conexao;
    entrar(g, conexao, sessao, acaoDoComando(comando));
    // Applied after sign-in and before fluxo is built, so the port given on the command line is
    // the one the session holds when the work starts.
    if (const auto porta = portaInformada(argumentos))
        sessao.PortaIButton = *porta;

    SaidaTexto saida;
    TerminalVantilink terminal([](const QString& linha) { escrever(stdout, linha); });
    FluxoColeta fluxo(conexao, sessao, terminal, saida);
    bool ok = false;
    if (comando == QLatin1String("importar")) {
        QStringList arquivos = argumentos;
        // removeAll drops the flag wherever it stands and returns how often it was found. What is
        // left must be exactly one entry, the file: "ARQUIVO --forcar" leaves one and passes,
        // while two files leave two and are refused.
        fluxo.forcarReimportacao = arquivos.removeAll(QStringLiteral("--forcar")) > 0;
        if (arquivos.size() != 1)
            throw Erro(QStringLiteral("Informe o arquivo: quarvo-cli importar ARQUIVO [--forcar]"));
        const QString arquivo = QDir::current().absoluteFilePath(arquivos.first());
        if (!QFile::exists(arquivo))
            throw Erro(QStringLiteral("Arquivo não encontrado: %1").arg(arquivo));
        // The pending collection itself given: the pending step imports it.
        const bool eOPendente = QFileInfo(arquivo) == QFileInfo(fluxo.arquivoPendente());
        fluxo.Importar(arquivo);
        if (fluxo.importouPendente && !eOPendente) {
            // A pending collection went first, as in the window: the given file waits.
            if (!fluxo.ultimaImportacaoGuardada())
                return Falha;
            escrever(stderr,
                     QStringLiteral("Foi importada a coleta pendente; o arquivo %1 não foi importado. "
                                    "Execute o comando de novo para importá-lo.")
                         .arg(QDir::toNativeSeparators(arquivo)));
            return ImportouPendente;
        }
        // The first match wins from here on: import unavailable, file already imported, import not
        // stored, and last the two endings in which the data was stored.
        if (fluxo.fimDaColeta == FimDaColeta::ImportacaoIndisponivel)
            return ImportacaoIndisponivel;
        if (fluxo.ultimoFim == ResultadoImportacao::Fim::JaImportado)
            return JaImportado;
        if (!fluxo.ultimaImportacaoGuardada())
            return Falha;
        // The import is stored in both cases; a non-empty originalMantido only changes the exit
        // code.
        return fluxo.originalMantido.isEmpty() ? Sucesso : OriginalMantido;
    } else if (comando == QLatin1String("coletar")) {
        ok = fluxo.Coletar();
        // Tested before fimDaColeta, because a run that imported a pending collection has its own
        // exit code.
        if (fluxo.importouPendente)
            return fluxo.ultimaImportacaoGuardada() ? ImportouPendente : Falha;
        // Each ending other than Concluida leaves with its own code. Concluida goes on, and the
        // value Coletar returned then decides between success and Falha.
        switch (fluxo.fimDaColeta) {
        case FimDaColeta::Concluida:
            break;
        case FimDaColeta::SemResposta:
            return SemResposta;
        case FimDaColeta::PortaNaoAbriu:
            return PortaNaoAbriu;
        case FimDaColeta::ErroRecepcao:
            return ErroRecepcao;
        case FimDaColeta::ColetorNaoCadastrado:
            return ColetorNaoCadastrado;
        case FimDaColeta::ImportadaSemApagar:
            return ImportadaSemApagar;
        case FimDaColeta::FalhaImportacao:
            return FalhaImportacao;
        case FimDaColeta::ImportacaoIndisponivel:
            return ImportacaoIndisponivel;
        }
        if (ok && !fluxo.originalMantido.isEmpty())
            return OriginalMantido;
    } else {
        ok = fluxo.DataHora();
        // These two endings get their own codes; other failures of DataHora show only as ok being
        // false and end in Falha.
        if (fluxo.fimDaColeta == FimDaColeta::SemResposta)
            return SemResposta;
        if (fluxo.fimDaColeta == FimDaColeta::PortaNaoAbriu)
            return PortaNaoAbriu;
    }
    return ok ? Sucesso : Falha;
}

} // namespace quarvo
