/*
 * Edits a collector record together with the list of apontadores responsible for it, and sends the
 * maps of its group to the terminal. The fields are bound to the dataset, while the list is
 * changed through ResponsaveisDoColetor and reloaded after each change. registroMudou brings
 * buttons and list in line with the current record, and it runs again when a transfer ends.
 * Sending has two halves: enviar builds the block and starts the transfer, and respostaDoTerminal
 * finishes it when envio_ signals concluido.
 */
#include "quarvo/terminal/collector_window.h"

#include "core/base/errors.h"
#include "core/data/dataset.h"
#include "core/terminal/configuration_block.h"
#include "core/terminal_tables/collectors.h"
#include "quarvo/app/context.h"
#include "quarvo/app/search_dialog.h"
#include "quarvo/terminal/detail_grid.h"
#include "widgets/field_filters.h"
#include "widgets/messages.h"

#include <vantilink/ports.h>

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace quarvo {

using namespace Qt::StringLiterals;

TfColetor::TfColetor(Contexto& contexto, QWidget* pai)
    : T_FPaiDB(contexto, contexto.dados->dataset(u"tbColetor"_s), pai), envio_(new EnvioConfiguracao(this))
{
    definirTitulo(u"Coletores"_s);
    auto* form = new QFormLayout;
    edColetor = new QLineEdit(this);
    edColetor->setObjectName(u"edColetor"_s);
    // Nine digits at most, so the largest number, 999999999, still fits the int that coletorAtual
    // returns. The pattern also lets the field be empty; verificarAntesDeGravar catches that case.
    aceitarSomente(edColetor, u"[0-9]{0,9}"_s);
    edColetor->setMaximumWidth(120);
    cbGrupoMapa = new QComboBox(this);
    cbGrupoMapa->setObjectName(u"cbGrupoMapa"_s);
    cbGrupoMapa->setMinimumWidth(260);
    btEnviar = new QPushButton(u"Enviar"_s, this);
    btEnviar->setObjectName(u"btEnviar"_s);
    btEnviar->setToolTip(u"Envia ao coletor os mapas do grupo"_s);
    auto* grupo = new QHBoxLayout;
    grupo->addWidget(cbGrupoMapa);
    grupo->addWidget(btEnviar);
    grupo->addStretch();
    edDescricao = new QLineEdit(this);
    edDescricao->setObjectName(u"edDescricao"_s);
    edDescricao->setMaxLength(40);
    emMaiusculas(edDescricao);
    edDeposito = new QLineEdit(this);
    edDeposito->setObjectName(u"edDeposito"_s);
    edDeposito->setMaxLength(4);
    edDeposito->setMaximumWidth(80);
    form->addRow(u"Nº Coletor"_s, edColetor);
    form->addRow(u"Grupo de mapas"_s, grupo);
    form->addRow(u"Descrição"_s, edDescricao);
    form->addRow(u"Depósito"_s, edDeposito);
    conteudo()->addLayout(form);
    vincular(edColetor, u"idcoletor"_s);
    vincular(cbGrupoMapa, u"idgrupomapa"_s);
    vincular(edDescricao, u"descricao"_s);
    vincular(edDeposito, u"iddeposito"_s);

    // The captions' order decides the indexes into caixa.botoes below: 0 adds, 1 removes.
    const CaixaDeDetalhe caixa =
        criarCaixaDeDetalhe(this, u"Responsáveis"_s, {u"Identificador"_s, u"Nome do apontador"_s}, {u"A&diciona"_s, u"&Remove"_s});
    grdResponsaveis = caixa.grade;
    grdResponsaveis->setObjectName(u"grdResponsaveis"_s);
    grdResponsaveis->setColumnWidth(0, 110);
    btAdiciona = caixa.botoes[0];
    btRemove = caixa.botoes[1];
    conteudo()->addWidget(caixa.caixa, 1);

    connect(btAdiciona, &QPushButton::clicked, this, &TfColetor::adicionarResponsavel);
    connect(btRemove, &QPushButton::clicked, this, &TfColetor::removerResponsavel);
    connect(btEnviar, &QPushButton::clicked, this, &TfColetor::enviar);
    connect(envio_, &EnvioConfiguracao::concluido, this, &TfColetor::respostaDoTerminal);
    resize(700, 480);
}

void TfColetor::showEvent(QShowEvent* evento)
{
    carregarGrupos();
    T_FPaiDB::showEvent(evento);
}

void TfColetor::carregarGrupos()
{
    // Each showing of the window fills the list again, so without the clear the groups would
    // appear twice. It stands before the query, which leaves no old entries behind if the read
    // fails.
    cbGrupoMapa->clear();
    tentar(u"Não foi possível ler os grupos de mapas."_s, [this] {
        QSqlQuery q = contexto_.conexao.executar(u"select idgrupomapa, descricao from tbgrupomapa where idunidade = :pidunidade order by descricao"_s,
                                                 {{u"pidunidade"_s, contexto_.sessao.IdUnidade}});
        while (q.next())
            cbGrupoMapa->addItem(q.value(1).toString(), q.value(0));
    });
}

// Gives 0 when the dataset is closed or empty, and a null number also converts to 0; the callers
// take anything not above 0 as "no collector". The value comes from the dataset, not from what is
// typed in edColetor.
int TfColetor::coletorAtual() const
{
    return dataset().aberto() && !dataset().vazio() ? dataset().valor(u"idcoletor"_s).toInt() : 0;
}

void TfColetor::registroMudou()
{
    // The responsible list and the transfer need a collector number that is already stored, so the
    // three buttons go off during an edit. The list itself is left as it was until the edit ends.
    const bool salvo = !editando() && coletorAtual() > 0;
    btAdiciona->setEnabled(salvo);
    btRemove->setEnabled(salvo);
    // Moving to another record during a transfer must not enable the button again.
    btEnviar->setEnabled(salvo && !envio_->aguardando());
    if (!editando())
        recarregarResponsaveis();
}

void TfColetor::recarregarResponsaveis()
{
    // Both lists grow in step, so row n and key n belong to the same apontador. With no collector
    // they stay empty, and preencher then just clears the grid.
    QList<QStringList> linhas;
    QList<QVariant> chaves;
    if (coletorAtual() > 0) {
        tentar(u"Não foi possível ler os responsáveis do coletor."_s, [&] {
            for (const Responsavel& r : ResponsaveisDoColetor(contexto_.conexao, contexto_.sessao).listar(coletorAtual())) {
                linhas.append({r.idapontador, r.nomeapontador});
                chaves.append(r.idapontador);
            }
        });
    }
    grdResponsaveis->preencher(linhas, chaves);
}

bool TfColetor::verificarAntesDeGravar()
{
    if (!edColetor->text().trimmed().isEmpty())
        return true;
    informar(this, u"Favor informar o código para continuar"_s);
    edColetor->setFocus();
    return false;
}

void TfColetor::adicionarResponsavel()
{
    if (editando() || coletorAtual() <= 0)
        return;
    PedidoPesquisa pedido;
    pedido.titulos = {u"Identificador"_s, u"Nome"_s, u"Tipo"_s};
    pedido.campos = {u"idapontador"_s, u"nome"_s, u"tipo"_s};
    pedido.tabela = u"tbapontador"_s;
    pedido.cabecalho = u"Coletores"_s;
    pedido.limitePadrao = u"100"_s;
    const auto escolhido = Pesquisar(contexto_, pedido, this);
    // The values come back in the order of pedido.campos, so index 0 is idapontador; null there
    // means nothing was chosen.
    if (escolhido[0].isNull())
        return;
    executarOperacao(this, u"Não foi possível gravar o registro. Mensagem do sistema: "_s,
                     [&] { ResponsaveisDoColetor(contexto_.conexao, contexto_.sessao).incluir(coletorAtual(), escolhido[0].toString()); });
    // Runs after a refused or failed insert too, since executarOperacao has already shown the
    // message. If the chosen apontador is in the reloaded list its row gets selected; otherwise
    // the first row stays selected.
    recarregarResponsaveis();
    grdResponsaveis->selecionarChave(escolhido[0].toString());
}

void TfColetor::removerResponsavel()
{
    if (editando() || coletorAtual() <= 0 || grdResponsaveis->linhas() == 0)
        return;
    // The key has to be read before the reload, which moves the selection back to the first row.
    const QString apontador = grdResponsaveis->chaveAtual().toString();
    executarOperacao(this, u"Não foi possível excluir o registro. Mensagem do sistema: "_s,
                     [&] { ResponsaveisDoColetor(contexto_.conexao, contexto_.sessao).excluir(coletorAtual(), apontador); });
    recarregarResponsaveis();
}

void TfColetor::enviar()
{
    if (editando() || coletorAtual() <= 0)
        return;
    BlocoConfiguracao bloco;
    // The group is taken from the dataset, not from the combo box; the guard above rules out an
    // edit in progress. On false the message has been shown and nothing was sent.
    if (!executarOperacao(this, u"Não foi possível montar as configurações. Mensagem do sistema: "_s,
                          [&] { bloco = MontarConfiguracao(contexto_.conexao, dataset().valor(u"idgrupomapa"_s)); }))
        return;
    // Warnings are shown but do not stop the transfer.
    if (!bloco.avisos.isEmpty())
        alertar(this, bloco.avisos.join(u"\n"_s));
    if (!envio_->enviar(contexto_.sessao.PortaIButton, bloco.bytes, vantilink::pastaDoPrograma())) {
        mostrarErro(this, envio_->erro());
        return;
    }
    // Until the terminal answers: a second press would send again.
    btEnviar->setEnabled(false);
    btEnviar->setText(u"Enviando para COM%1..."_s.arg(contexto_.sessao.PortaIButton));
    setCursor(Qt::BusyCursor);
}

void TfColetor::respostaDoTerminal(EnvioConfiguracao::Desfecho desfecho)
{
    btEnviar->setText(u"Enviar"_s);
    unsetCursor();
    // Decides anew whether btEnviar may be pressed, because the user may have started an edit or
    // changed record while waiting. Enabling it directly would skip those checks.
    registroMudou();
    const QString texto =
        EnvioConfiguracao::mensagemDoDesfecho(desfecho, u"Configurações enviadas com sucesso!"_s, u"Falha ao enviar configurações"_s);
    if (desfecho == EnvioConfiguracao::Desfecho::Enviado)
        informar(this, texto);
    else
        mostrarErro(this, texto);
}

void TfColetor::localizar(bool)
{
    PedidoPesquisa pedido;
    pedido.titulos = {u"Descrição"_s, u"Nº do coletor"_s};
    pedido.campos = {u"descricao"_s, u"idcoletor"_s};
    pedido.tabela = u"tbcoletor"_s;
    pedido.cabecalho = u"Coletores"_s;
    pedido.limitePadrao = u"100"_s;
    pedido.textoInicial = edPesquisa()->text();
    const auto escolhido = Pesquisar(contexto_, pedido, this);
    // Index 1 is idcoletor, the second entry of campos; the description at index 0 is not used to
    // open the record.
    if (!escolhido[1].isNull())
        abrirRegistro(u"pidcoletor"_s, escolhido[1]);
}

void TfColetor::reject()
{
    T_FPaiDB::reject();
    // The window can still be visible after the base class has handled the request; in that case
    // the transfer must go on, so envio_ is closed only once the window is gone.
    if (!isVisible())
        envio_->fechar();
}

} // namespace quarvo
