/*
 * Erases a terminal after a confirmation and then sends it a blank configuration. The first half
 * runs inside formatar, where formatacao_ reports progress and waits through the
 * InterfaceFormatacao methods implemented here. The second half is asynchronous: envio_ signals
 * concluido and respostaDoTerminal ends the job. Both halves use the same port, so each one must
 * have let go of it before the other takes it, and the exits release it.
 */
#include "quarvo/terminal/format_window.h"

#include "core/base/errors.h"
#include "core/link/exported_terminal.h"
#include "core/terminal/configuration_block.h"
#include "quarvo/app/context.h"
#include "widgets/button_bar.h"
#include "widgets/event_wait.h"
#include "widgets/input_block.h"
#include "widgets/messages.h"

#include <vantilink/ports.h>

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QVBoxLayout>

namespace quarvo {

using namespace Qt::StringLiterals;

// formatacao_ receives a reference to *terminal_, so terminal_ must stay declared before it in the
// class: members are built in declaration order and destroyed in reverse.
TfFormatar::TfFormatar(Contexto& contexto, int porta, QWidget* pai)
    : T_FPai(contexto.sessao, pai), contexto_(contexto), porta_(porta), terminal_(std::make_unique<TerminalExportado>()),
      formatacao_(*terminal_, *this, contexto.sessao.PastaSistema), envio_(new EnvioConfiguracao(this))
{
    definirTitulo(u"Formatar equipamento"_s);
    auto* atencao = new QLabel(u"ATENÇÃO"_s, this);
    QFont grande = atencao->font();
    grande.setBold(true);
    grande.setPointSize(grande.pointSize() * 2);
    atencao->setFont(grande);
    auto* apagados = new QLabel(u"TODOS OS DADOS SERÃO APAGADOS"_s, this);
    QFont negrito = apagados->font();
    negrito.setBold(true);
    apagados->setFont(negrito);
    for (QLabel* vermelho : {atencao, apagados}) {
        QPalette cor = vermelho->palette();
        cor.setColor(QPalette::WindowText, Qt::red);
        vermelho->setPalette(cor);
        vermelho->setAlignment(Qt::AlignCenter);
    }
    auto* irreversivel =
        new QLabel(u"O processo de formatação do coletor é irreversível. Se não tiver certeza do que estiver fazendo, feche essa tela."_s, this);
    auto* ajuda = new QLabel(u"Em caso de dúvida, procure a assistência técnica do fabricante do coletor antes de continuar."_s, this);
    for (QLabel* texto : {irreversivel, ajuda}) {
        texto->setWordWrap(true);
        texto->setAlignment(Qt::AlignCenter);
    }
    conteudo()->addWidget(atencao);
    conteudo()->addWidget(apagados);
    conteudo()->addWidget(irreversivel);
    conteudo()->addWidget(ajuda);
    andamento_ = new QLabel(this);
    andamento_->setWordWrap(true);
    andamento_->setAlignment(Qt::AlignCenter);
    andamento_->hide();
    conteudo()->addWidget(andamento_);
    conteudo()->addStretch();

    actOk()->setText(u"&Formatar"_s);
    barraDeFerramentas()->addAction(actOk());
    barraDeFerramentas()->addSeparator();
    barraDeFerramentas()->addAction(actCancelar());
    connect(actOk(), &QAction::triggered, this, &TfFormatar::formatar);
    // reject is virtual, so this connection reaches TfFormatar::reject and its release of the
    // port.
    connect(actCancelar(), &QAction::triggered, this, &QDialog::reject);
    connect(envio_, &EnvioConfiguracao::concluido, this, &TfFormatar::respostaDoTerminal);
    fixarTamanho(QSize(640, 300));
}

// Defined here because the header only forward-declares Terminal, and unique_ptr needs the
// complete type to delete it.
TfFormatar::~TfFormatar() = default;

void TfFormatar::formatar()
{
    // The port chosen in "Opções" may not be the saved one: the question names it.
    if (!perguntar(this, Formatacao::Confirmacao + u"\n\nColetor na porta %1."_s.arg(vantilink::nomePorta(porta_)), true))
        return;
    // Taken after the question is answered, so the time spent on it does not count.
    const QDateTime inicio = QDateTime::currentDateTime();
    // The port is the link library's during its exchanges.
    envio_->fechar();
    actOk()->setEnabled(false);
    // Stays false when apagarTerminal throws, so an exception and a plain false result share the
    // exit below.
    bool apagado = false;
    try {
        // The pauses between exchanges let the window repaint: nothing else of it runs meanwhile.
        const EntradaBloqueada bloqueio;
        // bloqueio is destroyed as the try block is left, by an exception too, so the handler's
        // message box opens after the input block has ended.
        apagado = formatacao_.apagarTerminal(porta_, inicio);
    } catch (const Erro& erro) {
        quarvo::mostrarErro(this, erro);
    }
    if (!apagado) {
        andamento_->hide();
        actOk()->setEnabled(true);
        return;
    }
    // If the transfer does not start, no answer will follow, so the window and the port must be
    // restored here instead of in respostaDoTerminal.
    if (!envio_->enviar(porta_, blocoEmBranco(), vantilink::pastaDoPrograma())) {
        andamento_->hide();
        actOk()->setEnabled(true);
        formatacao_.liberarPorta();
        quarvo::mostrarErro(this, envio_->erro());
        return;
    }
    // Formatar stays disabled until the terminal answers.
    etapa(u"Enviando a configuração em branco para a porta COM%1..."_s.arg(porta_));
}

void TfFormatar::respostaDoTerminal(EnvioConfiguracao::Desfecho desfecho)
{
    // The port is released for every outcome, before a message box can hold up the method.
    formatacao_.liberarPorta();
    andamento_->hide();
    actOk()->setEnabled(true);
    const QString texto = EnvioConfiguracao::mensagemDoDesfecho(desfecho, Formatacao::MensagemSucesso, Formatacao::MensagemFalha);
    if (desfecho == EnvioConfiguracao::Desfecho::Enviado)
        quarvo::informar(this, texto);
    else
        quarvo::mostrarErro(this, texto);
}

void TfFormatar::informar(const QString& texto)
{
    // The quarvo:: prefix is needed: inside the class the member of the same name hides the free
    // function.
    quarvo::informar(this, texto);
}

void TfFormatar::mostrarErro(const QString& texto)
{
    quarvo::mostrarErro(this, texto);
}

void TfFormatar::aguardar(int ms)
{
    // Events keep being handled during the wait, which lets the window repaint; formatar holds
    // user input back meanwhile.
    aguardarProcessandoEventos(ms);
}

void TfFormatar::aguardandoPorta(const QString& texto)
{
    etapa(texto);
}

void TfFormatar::etapa(const QString& texto)
{
    andamento_->setText(texto);
    andamento_->show();
    // Paints at once, because the caller may go on to work that does not return to the event loop.
    andamento_->repaint();
}

void TfFormatar::reject()
{
    // The transfer is closed before the port is released, and both happen before the window
    // closes.
    envio_->fechar();
    formatacao_.liberarPorta();
    T_FPai::reject();
}

} // namespace quarvo
