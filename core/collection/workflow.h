#pragma once

#include "core/collection/import.h"
#include "core/collection/terminal.h"

#include <QString>

namespace quarvo {

class Conexao;
struct SessaoAtual;

// How the last collection ended, for callers that report it (quarvo-cli's
// exit codes).
enum class FimDaColeta {
    Concluida,            // collected, erased and imported, or the terminal was empty
    SemResposta,
    PortaNaoAbriu,
    ErroRecepcao,         // the records stay on the terminal
    ColetorNaoCadastrado, // the file was dropped; the terminal was not erased
    ImportadaSemApagar,   // the records are stored; the terminal still holds them
    FalhaImportacao,      // the terminal was erased; the backup copy holds the records
};

// What the collection window shows and asks.
class InterfaceColeta : public InterfaceDeStatus {
public:
    // The file to import; empty when the user gave up.
    virtual QString escolherArquivo() = 0;
    virtual void coletaImportada(const ResultadoImportacao& resultado) = 0;
};

// The collection window's actions: collect, erase, import and set the clock
// of the terminal on the session's port, with the pending-file rule and the
// collector check. Each returns whether it reached its goal. The terminal is
// erased only after its records are in a collection file on disk and the
// collector belongs to the unit (Coletar) — never when the file is missing.
class FluxoColeta {
public:
    FluxoColeta(Conexao& conexao, const SessaoAtual& sessao, Terminal& terminal, InterfaceColeta& interface);

    bool Coletar();
    bool Apagar();
    bool Importar(const QString& arquivoEscolhido = {});
    bool DataHora();

    QString CodigoColetor;
    QString arquivoPendente() const;
    // Imports a file already imported once (quarvo-cli importar --forcar).
    bool forcarReimportacao = false;
    // How the last import ended (Concluida also before any import).
    ResultadoImportacao::Fim ultimoFim = ResultadoImportacao::Fim::Concluida;
    FimDaColeta fimDaColeta = FimDaColeta::Concluida;

private:
    bool coletarEApagar(bool verificarColetor);
    bool importarPendente();
    bool verificarColetor(const QString& arquivo);
    bool importar(const QString& arquivo);
    void avisarResultado(int resultado, bool semRegistrosEmMenosUm);

    Conexao& conexao_;
    const SessaoAtual& sessao_;
    Terminal& terminal_;
    InterfaceColeta& interface_;
};

} // namespace quarvo
