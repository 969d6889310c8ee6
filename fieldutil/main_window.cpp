/*
 * Lays out the main dialog and connects its buttons to collecting, clock setting and mailing.
 * Those three actions pass through executar, which blocks further actions and closing until the
 * current one ends. coleta_ does the terminal work and calls back into this window for status
 * lines and for the questions about where to save. The port it is given is PortaSelecionada, which
 * is read from the settings at start and changed by the combo box.
 */
#include "fieldutil/main_window.h"

#include "core/base/errors.h"
#include "core/base/terminal.h"
#include "fieldutil/send_window.h"
#include "fieldutil/white_form.h"
#include "widgets/button_bar.h"
#include "widgets/messages.h"
#include "widgets/window_frame.h"

#include <vantilink/ports.h>

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace fieldcol {

// The parameters are moved from, so ini_ and coleta_ are built from the members instead. The class
// must declare pastaPrograma_ and terminal_ before them, because members are initialised in
// declaration order.
TfmMain::TfmMain(QString pastaPrograma, std::unique_ptr<quarvo::Terminal> terminal, QWidget* pai)
    : QDialog(pai), pastaPrograma_(std::move(pastaPrograma)), ini_(abrirSistemaIni(pastaPrograma_)), terminal_(std::move(terminal)),
      coleta_(pastaPrograma_, *terminal_, static_cast<InterfaceCampo&>(*this))
{
    setWindowTitle(TituloPrograma);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    pintarDeBranco(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Filled in by criarCabecalho and used right after without a check.
    QLabel* titulo = nullptr;
    layout->addWidget(quarvo::criarCabecalho(this, titulo));
    titulo->setText(QStringLiteral("Coletar dados do equipamento"));

    auto* resumo = new QGroupBox(QStringLiteral("Resumo"), this);
    auto* layoutResumo = new QVBoxLayout(resumo);
    mmStatus = quarvo::criarMemoDeStatus(resumo);
    janelaDoStatus = this;
    memoDoStatus = mmStatus;
    layoutResumo->addWidget(mmStatus);
    auto* meio = new QVBoxLayout;
    meio->setContentsMargins(10, 10, 10, 0);
    meio->addWidget(resumo);
    layout->addLayout(meio, 1);

    auto* rodape = new QHBoxLayout;
    rodape->setContentsMargins(10, 4, 4, 4);
    cbPortaSerial = new QComboBox(this);
    cbPortaSerial->setObjectName(QStringLiteral("cbPortaSerial"));
    cbPortaSerial->setMinimumWidth(110);
    cbPortaSerial->setPlaceholderText(QStringLiteral("Porta"));
    rodape->addWidget(cbPortaSerial);
    auto* barra = new quarvo::BarraDeBotoes(this);
    actColetar = new QAction(QStringLiteral("&Coletar"), this);
    actDataHora = new QAction(QStringLiteral("&Data/Hora"), this);
    actEnviarEmail = new QAction(QStringLiteral("&Enviar email"), this);
    actFechar = new QAction(QStringLiteral("&Fechar"), this);
    barra->addActions({actColetar, actDataHora, actEnviarEmail, actFechar});
    rodape->addWidget(barra, 1);
    layout->addLayout(rodape);

    // PortaSelecionada is read when the button is pressed, so a port chosen later in the combo box
    // is the one used.
    connect(actColetar, &QAction::triggered, this, [this] { executar([this] { coleta_.Coletar(PortaSelecionada); }); });
    connect(actDataHora, &QAction::triggered, this, [this] { executar([this] { coleta_.DataHora(PortaSelecionada); }); });
    connect(actEnviarEmail, &QAction::triggered, this, [this] { executar([this] { enviarEmail(); }); });
    // Goes to close() rather than through executar, which would mark the window busy and make
    // closeEvent refuse.
    connect(actFechar, &QAction::triggered, this, &QDialog::close);

    preencherPortas();
    // activated reports user choices only, so selecting the configured row from code writes
    // nothing to the settings.
    connect(cbPortaSerial, &QComboBox::activated, this, &TfmMain::escolherPorta);
    setFixedSize(660, 430);
}

TfmMain::~TfmMain() = default;

void TfmMain::preencherPortas()
{
    const ConfiguracaoPortas configuracao = lerConfiguracaoPortas(ini_);
    const QStringList portas = portasParaEscolher(configuracao, pastaPrograma_);
    cbPortaSerial->addItems(portas);
    for (int i = 0; i < portas.size(); ++i)
        cbPortaSerial->setItemData(i, vantilink::caminhoPorta(vantilink::numeroDaPorta(portas[i]), pastaPrograma_), Qt::ToolTipRole);
    cbPortaSerial->setCurrentIndex(linhaDaPorta(portas, configuracao));
    // Set even when no row is selected. With PORTA at 3 and the fixed list, the box shows its
    // placeholder yet Coletar uses port 3 until the user picks another.
    PortaSelecionada = configuracao.porta;
}

void TfmMain::escolherPorta(int linha)
{
    const int numero = vantilink::numeroDaPorta(cbPortaSerial->itemText(linha));
    if (numero <= 0)
        return;
    // Applied before the write, so a settings file that cannot be written does not undo the
    // choice.
    PortaSelecionada = numero;
    try {
        gravarPorta(ini_, numero);
    } catch (const quarvo::Erro&) {
        // The port still applies to this run; only the next start forgets it.
    }
}

// Actions open dialogs and wait, and events are handled meanwhile, so a second one could start
// inside the first. ocupado_ refuses that, and disabling the controls shows it to the user.
void TfmMain::executar(const std::function<void()>& acao)
{
    if (ocupado_)
        return;
    ocupado_ = true;
    const QList<QAction*> acoes = {actColetar, actDataHora, actEnviarEmail, actFechar};
    for (QAction* a : acoes)
        a->setEnabled(false);
    cbPortaSerial->setEnabled(false);
    try {
        acao();
    } catch (const quarvo::Erro& erro) {
        // Shown while ocupado_ is still set, so the main window cannot be closed beneath the
        // message.
        quarvo::mostrarErro(this, erro);
    }
    for (QAction* a : acoes)
        a->setEnabled(true);
    cbPortaSerial->setEnabled(true);
    ocupado_ = false;
}

void TfmMain::enviarEmail()
{
    TfEnviaColetas janela(pastaPrograma_, ini_, this);
    // exec() returns only when the window is closed, so it can live on the stack and borrow ini_.
    // The main window stays busy all that time.
    janela.exec();
}

void TfmMain::closeEvent(QCloseEvent* evento)
{
    // A terminal exchange in progress must end before the program does.
    if (ocupado_)
        evento->ignore();
    else
        QDialog::closeEvent(evento);
}

// Escape reaches reject() without a close event, so the busy test is repeated here.
void TfmMain::reject()
{
    if (!ocupado_)
        QDialog::reject();
}

QString TfmMain::escolherDestino()
{
    QFileDialog SaveDialog1(this, TituloPrograma);
    SaveDialog1.setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1.setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1.setNameFilters({QStringLiteral("Arquivos de coleta (*.apo)"), QStringLiteral("Todos os arquivos (*)")});
    SaveDialog1.resize(800, 480);
    // An empty text tells salvarCopia that the user cancelled; value(0) gives the same for an
    // empty selection instead of failing.
    return SaveDialog1.exec() == QDialog::Accepted ? SaveDialog1.selectedFiles().value(0) : QString();
}

// Yes sends salvarCopia back to the save dialog; no ends it with the collection left where it is.
bool TfmMain::escolherOutraVez(const QString& arquivoMantido)
{
    return quarvo::perguntar(this,
                             QStringLiteral("A coleta ainda não foi salva. Deseja escolher onde salvá-la?\n\n"
                                            "Se não, ela continua em %1 e a cópia em BACKUP.")
                                 .arg(QDir::toNativeSeparators(arquivoMantido)));
}

} // namespace fieldcol
