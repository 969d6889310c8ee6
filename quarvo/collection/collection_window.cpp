#include "quarvo/collection/collection_window.h"

#include "core/base/errors.h"
#include "core/link/exported_terminal.h"
#include "core/review/summary_query.h"
#include "quarvo/app/background_run.h"
#include "quarvo/app/context.h"
#include "widgets/button_bar.h"
#include "widgets/input_block.h"

#include <QAction>
#include <QFileDialog>
#include <QGroupBox>
#include <QVBoxLayout>

namespace quarvo {

TfColeta::TfColeta(Contexto& contexto, QWidget* pai)
    : T_FPai(contexto.sessao, pai), contexto_(contexto), terminal_(std::make_unique<TerminalExportado>()),
      fluxo_(std::make_unique<FluxoColeta>(contexto.conexao, contexto.sessao, *terminal_, static_cast<InterfaceColeta&>(*this)))
{
    definirTitulo(QStringLiteral("Coletar dados do equipamento"));
    // The terminal exchanges keep the link library's own window; the import
    // that follows runs off this thread, and its lines reach the memo live.
    fluxo_->executarImportacao = [this](const std::function<void(Conexao&)>& trabalho) { executarForaDaTela(contexto_.conexao, trabalho); };
    auto* resumo = new QGroupBox(QStringLiteral("Resumo da coleta"), this);
    auto* layout = new QVBoxLayout(resumo);
    mmStatus = criarMemoDeStatus(resumo);
    janelaDoStatus = this;
    memoDoStatus = mmStatus;
    layout->addWidget(mmStatus);
    conteudo()->addWidget(resumo);

    actColetar = new QAction(QStringLiteral("&Coletar"), this);
    actDataHora = new QAction(QStringLiteral("&Data/Hora"), this);
    actApagar = new QAction(QStringLiteral("&Apagar"), this);
    actImportar = new QAction(QStringLiteral("&Importar"), this);
    actCancelar()->setText(QStringLiteral("&Fechar"));
    barraDeFerramentas()->addActions({actColetar, actDataHora, actApagar, actImportar});
    barraDeFerramentas()->addSeparator();
    barraDeFerramentas()->addAction(actCancelar());
    connect(actColetar, &QAction::triggered, this, [this] { executar([this] { fluxo_->Coletar(); }); });
    connect(actApagar, &QAction::triggered, this, [this] { executar([this] { fluxo_->Apagar(); }); });
    connect(actImportar, &QAction::triggered, this, [this] { executar([this] { fluxo_->Importar(); }); });
    connect(actDataHora, &QAction::triggered, this, [this] { executar([this] { fluxo_->DataHora(); }); });
    connect(actCancelar(), &QAction::triggered, this, &QDialog::reject);
    fixarTamanho(QSize(660, 420));
}

TfColeta::~TfColeta() = default;

// The terminal exchanges and the import let the window repaint: nothing
// else of it runs meanwhile. A failure of the run (a port held too long, a
// folder that cannot be written) is shown as every other.
void TfColeta::executar(const std::function<void()>& acao)
{
    const EntradaBloqueada bloqueio;
    try {
        acao();
    } catch (const Erro& erro) {
        mostrarErro(erro.mensagem());
    }
}

void TfColeta::mostrarStatus(const QString& linha)
{
    naTela([&] { StatusNoMemo::mostrarStatus(linha); });
}

QString TfColeta::escolherArquivo()
{
    QFileDialog dialogo(this, TituloAplicacao);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.resize(800, 480);
    dialogo.setNameFilters({QStringLiteral("Arquivos de coleta (*.txt *.apo)"), QStringLiteral("Todos os arquivos (*)")});
    // Terminal files come as COLETA.TXT as often as coleta.txt.
    dialogo.setFilter(dialogo.filter() & ~QDir::CaseSensitive);
    return dialogo.exec() == QDialog::Accepted ? dialogo.selectedFiles().value(0) : QString();
}

void TfColeta::coletaImportada(const ResultadoImportacao& resultado)
{
    if (contexto_.aberturas.revisao)
        contexto_.aberturas.revisao(
            this, SelecaoResumo::daImportacao(resultado.maximoAnterior, resultado.maximoGravado, resultado.idColetor, resultado.datahoraColeta), {},
            {});
}

} // namespace quarvo
