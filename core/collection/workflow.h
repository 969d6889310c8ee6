#pragma once

#include "core/base/terminal.h"
#include "core/collection/import.h"

#include <QString>

#include <functional>
#include <memory>

namespace quarvo {

class AreaDeTrabalho;
class Conexao;
class TravaDaPorta;
struct SessaoAtual;

// How the last action ended, for callers that report it (quarvo-cli's exit
// codes); an import of a chosen file ends Concluida or ImportacaoIndisponivel.
enum class FimDaColeta {
    Concluida, // collected, erased and imported, or the terminal was empty
    SemResposta,
    PortaNaoAbriu,
    ErroRecepcao, // the records stay on the terminal
    ColetorNaoCadastrado, // the file was dropped; the terminal was not erased
    ImportadaSemApagar, // the records are stored; the terminal still holds them
    FalhaImportacao, // the terminal was erased; the backup copy holds the records
    ImportacaoIndisponivel, // the database cannot take an import: nothing was erased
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
// erased only after its records are in a collection file on disk, the
// collector belongs to the unit (Coletar) and the database can take the
// import — never when the file is missing.
//
// Many runs share one program folder: each receives its terminal's records
// in a folder of its own (AreaDeTrabalho), a pending file is taken by one
// run alone, and a port is used by one run at a time (the others wait and
// say so).
class FluxoColeta {
public:
    FluxoColeta(Conexao& conexao, const SessaoAtual& sessao, Terminal& terminal, InterfaceColeta& interface);

    bool Coletar();
    bool Apagar();
    bool Importar(const QString& arquivoEscolhido = {});
    bool DataHora();

    QString CodigoColetor;
    // COLETA.txt of the program folder: a collection placed there (by hand,
    // by an older version, by a field program sharing the folder) is
    // imported by the next action, as one a run left in its own folder.
    QString arquivoPendente() const;
    // Where the last action left the collection it could not import
    // (empty when it left none).
    QString arquivoDeixado;
    // Whether the last action imported a pending collection instead.
    bool importouPendente = false;
    // After an import: the original that changed while it was imported and
    // was kept (empty when it was deleted as usual).
    QString originalMantido;
    // Imports a file already imported once (quarvo-cli importar --forcar).
    bool forcarReimportacao = false;
    // How the last import ended (Concluida also before any import).
    ResultadoImportacao::Fim ultimoFim = ResultadoImportacao::Fim::Concluida;
    // Whether the last import's records are in the database: stored by it,
    // or by an import before (a file refused as imported).
    bool ultimaImportacaoGuardada() const { return importou_ || ultimoFim == ResultadoImportacao::Fim::JaImportado; }
    FimDaColeta fimDaColeta = FimDaColeta::Concluida;
    // Runs the import's database work. Unset, it runs here on the flow's
    // connection; a window runs it on another thread with a connection of
    // its own (the status lines then come from that thread).
    std::function<void(const std::function<void(Conexao&)>& trabalho)> executarImportacao;

private:
    bool coletarEApagar(bool verificarColetor);
    bool importarPendente();
    bool verificarColetor(const QString& arquivo);
    bool importar(const QString& arquivo, AreaDeTrabalho* area = nullptr);
    bool importacaoPossivel();
    void deixarOQueFicou(AreaDeTrabalho& area);
    std::unique_ptr<AreaDeTrabalho> novaArea() const;
    std::unique_ptr<TravaDaPorta> tomarPorta();
    void avisarResultado(int resultado, bool semRegistrosEmMenosUm);

    Conexao& conexao_;
    const SessaoAtual& sessao_;
    Terminal& terminal_;
    InterfaceColeta& interface_;
    bool importou_ = false;
};

} // namespace quarvo
