/*
 * Edits two settings kept in the ini, the serial port and the owserver address, and starts the
 * formatting of a terminal. The constructor loads both values into the widgets, and gravar writes
 * them back when the user confirms. Both gravar and formatar get the port from portaEscolhida,
 * which reads the list as it stands on the screen. Formatting therefore uses the port now
 * selected, even when it has not been saved.
 */
#include "quarvo/terminal/options_window.h"

#include "core/base/errors.h"
#include "core/config/system_ini.h"
#include "quarvo/app/context.h"
#include "quarvo/terminal/format_window.h"
#include "widgets/button_bar.h"
#include "widgets/messages.h"

#include <vantilink/ports.h>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

namespace quarvo {

using namespace Qt::StringLiterals;

TfConfig::TfConfig(Contexto& contexto, QWidget* pai) : T_FPai(contexto.sessao, pai), contexto_(contexto)
{
    definirTitulo(u"Opções do sistema"_s);
    auto* caixa = new QGroupBox(u"Ibutton (identificador)"_s, this);
    auto* linha = new QHBoxLayout(caixa);
    auto* rotulo = new QLabel(u"Porta Serial:"_s, caixa);
    cbPortaSerial = new QComboBox(caixa);
    cbPortaSerial->setObjectName(u"cbPortaSerial"_s);
    cbPortaSerial->setMinimumWidth(140);
    rotulo->setBuddy(cbPortaSerial);
    linha->addWidget(rotulo);
    linha->addWidget(cbPortaSerial);
    // The key reader is reached through owserver, not through the port.
    auto* rotuloOw = new QLabel(u"&Leitor (owserver):"_s, caixa);
    edServidorOw = new QLineEdit(lerServidorOw(contexto.ini), caixa);
    edServidorOw->setObjectName(u"edServidorOw"_s);
    edServidorOw->setToolTip(u"servidor:porta do owserver que lê o ibutton (padrão 127.0.0.1:4304)"_s);
    rotuloOw->setBuddy(edServidorOw);
    linha->addSpacing(16);
    linha->addWidget(rotuloOw);
    linha->addWidget(edServidorOw, 1);
    conteudo()->addWidget(caixa);
    btFormatar = new QPushButton(u"Formatar coletor"_s, this);
    btFormatar->setObjectName(u"btFormatar"_s);
    auto* linhaFormatar = new QHBoxLayout;
    linhaFormatar->addWidget(btFormatar);
    linhaFormatar->addStretch();
    conteudo()->addLayout(linhaFormatar);
    conteudo()->addStretch();

    // The port in use stays choosable even when the system does not list it.
    const int atual = lerPortaIButton(contexto.ini);
    QStringList portas = vantilink::listaDePortas(vantilink::pastaDoPrograma());
    if (!portas.contains(vantilink::nomePorta(atual)))
        portas.append(vantilink::nomePorta(atual));
    cbPortaSerial->addItems(portas);
    // The list was empty before addItems, so row i of the combo is portas[i] and each tooltip
    // lands on its own port.
    for (int i = 0; i < portas.size(); ++i)
        cbPortaSerial->setItemData(i, vantilink::caminhoPorta(vantilink::numeroDaPorta(portas[i]), vantilink::pastaDoPrograma()), Qt::ToolTipRole);
    // This has to follow addItems: a combo that is not editable ignores a text it does not
    // contain. The append above guarantees that the current port is there to be found.
    cbPortaSerial->setCurrentText(vantilink::nomePorta(atual));

    barraDeFerramentas()->addAction(actOk());
    barraDeFerramentas()->addAction(actCancelar());
    barraDeFerramentas()->confirmarComEnter(actOk());
    connect(actOk(), &QAction::triggered, this, &TfConfig::gravar);
    connect(actCancelar(), &QAction::triggered, this, &QDialog::reject);
    connect(btFormatar, &QPushButton::clicked, this, &TfConfig::formatar);
    // The search can return null, hence the test before hiding.
    if (auto* status = findChild<QStatusBar*>())
        status->hide();
    fixarTamanho(QSize(640, 240));
}

int TfConfig::portaEscolhida() const
{
    // The number is taken from the port's name and not from its row, since the ports listed may
    // have gaps or come in another order.
    return vantilink::numeroDaPorta(cbPortaSerial->currentText());
}

void TfConfig::gravar()
{
    const int porta = portaEscolhida();
    // This test comes before both writes, so without a port the owserver address is not saved
    // either.
    if (porta <= 0) {
        informar(this, u"Nenhuma porta serial foi escolhida: a configuração não foi alterada."_s);
        return;
    }
    // accept comes last: an Erro from either write skips it, and the dialog stays open with the
    // typed values still in place.
    try {
        gravarServidorOw(contexto_.ini, edServidorOw->text());
        gravarPortaIButton(contexto_.ini, porta);
        accept();
    } catch (const Erro& erro) {
        mostrarErro(this, u"Não foi possível gravar as opções."_s, erro);
    }
}

void TfConfig::formatar()
{
    const int porta = portaEscolhida();
    if (porta <= 0) {
        informar(this, u"Escolha a porta serial do coletor."_s);
        return;
    }
    // The nested dialog gets the port as a number fixed at this moment, and exec blocks this
    // window until it closes, so the choice cannot change during formatting.
    TfFormatar formatacao(contexto_, porta, this);
    formatacao.exec();
}

} // namespace quarvo
