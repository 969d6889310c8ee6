/*
 * Shows one map record with its ordered prompts below it. The base record window handles the map's
 * own fields through vincular, while the prompts go through ApontamentosDoMapa, created anew for
 * each operation. When the record changes, registroMudou sets which buttons work and reloads the
 * list. The prompt actions take the map number from mapaAtual and the prompt's key from the grid,
 * and read the list again afterwards, so the grid follows what is stored.
 */
#include "quarvo/terminal/map_window.h"

#include "core/data/dataset.h"
#include "core/terminal_tables/map_items.h"
#include "quarvo/app/context.h"
#include "quarvo/app/search_dialog.h"
#include "quarvo/terminal/detail_grid.h"
#include "quarvo/terminal/map_item_dialog.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quarvo {

using namespace Qt::StringLiterals;

TfMapa::TfMapa(Contexto& contexto, QWidget* pai) : T_FPaiDB(contexto, contexto.dados->dataset(u"tbMapa"_s), pai)
{
    definirTitulo(u"Mapas"_s);
    auto* form = new QFormLayout;
    edMapa = new QLineEdit(this);
    edMapa->setObjectName(u"edMapa"_s);
    // The upper bound of nine digits keeps the number within a 32-bit int, which mapaAtual relies
    // on when it converts with toInt.
    edMapa->setValidator(new QIntValidator(0, 999999999, edMapa));
    edMapa->setMaximumWidth(120);
    edDescricao = new QLineEdit(this);
    edDescricao->setObjectName(u"edDescricao"_s);
    edDescricao->setMaxLength(50);
    cbTipo = new QComboBox(this);
    cbTipo->setObjectName(u"cbTipo"_s);
    for (const auto& [codigo, nome] : tiposDeMapa())
        cbTipo->addItem(nome, codigo);
    form->addRow(u"Nº mapa"_s, edMapa);
    form->addRow(u"Descrição do mapa"_s, edDescricao);
    form->addRow(u"Tipo"_s, cbTipo);
    conteudo()->addLayout(form);
    vincular(edMapa, u"idmapa"_s);
    vincular(edDescricao, u"descricao"_s);
    vincular(cbTipo, u"tipomapa"_s);

    const CaixaDeDetalhe caixa =
        criarCaixaDeDetalhe(this, u"Apontamentos do mapa"_s, {u"Ordem"_s, u"Origem coletor"_s, u"Mensagem"_s, u"Origem dos dados"_s},
                            {u"Adicionar"_s, u"Remover"_s, u"Acima"_s, u"Abaixo"_s});
    grdApontamentos = caixa.grade;
    grdApontamentos->setObjectName(u"grdApontamentos"_s);
    grdApontamentos->usarFonteFixa(2);
    // The buttons come back in the order of the labels passed above: 0 adds, 1 removes, 2 moves up
    // and 3 moves down. Changing that list means changing these indexes too.
    btAdicionar = caixa.botoes[0];
    btRemover = caixa.botoes[1];
    btAcima = caixa.botoes[2];
    btAbaixo = caixa.botoes[3];
    conteudo()->addWidget(caixa.caixa, 1);

    connect(btAdicionar, &QPushButton::clicked, this, &TfMapa::adicionar);
    connect(btRemover, &QPushButton::clicked, this, &TfMapa::remover);
    connect(btAcima, &QPushButton::clicked, this, [this] { mover(-1); });
    connect(btAbaixo, &QPushButton::clicked, this, [this] { mover(+1); });
    connect(grdApontamentos, &QAbstractItemView::activated, this, &TfMapa::editarItem); // Enter or a double click
    resize(760, 527);
}

// Returns 0 when the dataset is closed or has no row, so callers can test for a usable map with ">
// 0". The dataset is asked whether it is open before anything else is read from it.
int TfMapa::mapaAtual() const
{
    return dataset().aberto() && !dataset().vazio() ? dataset().valor(u"idmapa"_s).toInt() : 0;
}

// Prompts belong to a saved map: while the map is typed (its number may
// still be cancelled) the list cannot change.
void TfMapa::registroMudou()
{
    const bool salvo = !editando() && mapaAtual() > 0;
    for (QPushButton* b : {btAdicionar, btRemover, btAcima, btAbaixo})
        b->setEnabled(salvo);
    grdApontamentos->setEnabled(!editando());
    // While a map is being typed the rows stay as they were; the call that comes when editing ends
    // brings the list up to date.
    if (!editando())
        recarregar();
}

void TfMapa::recarregar()
{
    // The key is taken before the grid is refilled, because preencher replaces the rows; the same
    // prompt can then be selected again even if its position changed.
    const QVariant selecionado = grdApontamentos->chaveAtual();
    QList<QStringList> linhas;
    QList<QVariant> chaves;
    if (mapaAtual() > 0) {
        tentar(u"Não foi possível ler os apontamentos do mapa."_s, [&] {
            for (const ApontamentoMapa& item : ApontamentosDoMapa(contexto_.conexao, contexto_.sessao).listar(mapaAtual())) {
                // The two lists grow together, so entry i of chaves identifies row i of linhas.
                // The grid shows names in place of codes, which is why editarItem reads the record
                // again instead of using the cells.
                linhas.append({QString::number(item.ordem), nomeOrigemColetor(item.origemcoletor), item.mensagem, nomeOrigemDados(item.origemdados)});
                chaves.append(item.idmapaaponta);
            }
        });
    }
    grdApontamentos->preencher(linhas, chaves);
    grdApontamentos->selecionarChave(selecionado);
}

void TfMapa::adicionar()
{
    ApontamentosDoMapa apontamentos(contexto_.conexao, contexto_.sessao);
    // The check runs before the dialog opens, so a map that cannot take another prompt is refused
    // before the user types anything.
    if (!executarOperacao(this, u"Falha ao incluir. Mensagem do sistema: "_s, [&] { apontamentos.verificarInclusao(mapaAtual()); }))
        return;
    TfAddAponta dialogo(contexto_.sessao, this);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    // Stays 0 if the insert fails. The list is reloaded in both cases, and after a success the new
    // prompt becomes the selected one.
    int novo = 0;
    executarOperacao(this, u"Falha ao incluir. Mensagem do sistema: "_s, [&] { novo = apontamentos.incluir(mapaAtual(), dialogo.dados()); });
    recarregar();
    grdApontamentos->selecionarChave(novo);
}

void TfMapa::remover()
{
    // With an empty list the test stops at its first half and no question is asked.
    if (grdApontamentos->linhas() == 0 || !perguntar(this, u"Deseja realmente excluir o apontamento?"_s))
        return;
    const int item = grdApontamentos->chaveAtual().toInt();
    executarOperacao(this, u"Falha ao excluir. Mensagem do sistema: "_s,
                     [&] { ApontamentosDoMapa(contexto_.conexao, contexto_.sessao).excluir(mapaAtual(), item); });
    recarregar();
}

// The sign of passo chooses the direction and its size plays no part: -1 calls subir, +1 calls
// descer. The key is kept across the reload so that repeated clicks go on moving the same prompt.
void TfMapa::mover(int passo)
{
    if (grdApontamentos->linhas() == 0)
        return;
    const QVariant item = grdApontamentos->chaveAtual();
    executarOperacao(this, u"Falha ao mudar ordem. Mensagem do sistema: "_s, [&] {
        ApontamentosDoMapa apontamentos(contexto_.conexao, contexto_.sessao);
        if (passo < 0)
            apontamentos.subir(mapaAtual(), item.toInt());
        else
            apontamentos.descer(mapaAtual(), item.toInt());
    });
    recarregar();
    grdApontamentos->selecionarChave(item);
}

void TfMapa::editarItem()
{
    // The activated signal comes from the grid and not from the four buttons, so the conditions
    // that disable them are tested here again.
    if (grdApontamentos->linhas() == 0 || editando())
        return;
    ApontamentosDoMapa apontamentos(contexto_.conexao, contexto_.sessao);
    const int id = grdApontamentos->chaveAtual().toInt();
    ApontamentoMapa atual;
    if (!executarOperacao(this, u"Falha ao editar. Mensagem do sistema: "_s, [&] {
            for (const ApontamentoMapa& item : apontamentos.listar(mapaAtual()))
                if (item.idmapaaponta == id)
                    atual = item;
        }))
        return;
    TfAddAponta dialogo(contexto_.sessao, this);
    dialogo.preencher(atual);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    // The change is addressed by the prompt's own id; the map number was needed just to list the
    // prompts.
    executarOperacao(this, u"Falha ao editar. Mensagem do sistema: "_s, [&] { apontamentos.alterar(id, dialogo.dados()); });
    recarregar();
}

void TfMapa::localizar(bool)
{
    PedidoPesquisa pedido;
    pedido.titulos = {u"Descrição"_s, u"Nº do Mapa"_s};
    pedido.campos = {u"descricao"_s, u"idmapa"_s};
    pedido.tabela = u"tbmapa"_s;
    pedido.cabecalho = u"Mapas"_s;
    pedido.limitePadrao = u"100"_s;
    pedido.textoInicial = edPesquisa()->text();
    // The results follow the order of pedido.campos, so index 1 is idmapa. A null there means no
    // map was chosen and the current record stays.
    const auto escolhido = Pesquisar(contexto_, pedido, this);
    if (!escolhido[1].isNull())
        abrirRegistro(u"pidmapa"_s, escolhido[1]);
}

bool TfMapa::confirmarExclusao()
{
    QStringList grupos;
    tentar(u"Não foi possível ler os grupos do mapa."_s, [&] { grupos = gruposDoMapa(contexto_.conexao, mapaAtual()); });
    // A map in no group gets the base window's usual question. Otherwise the group names are
    // joined into the text: "A" and "B" appear as "A, B" in place of %1.
    if (grupos.isEmpty())
        return T_FPaiDB::confirmarExclusao();
    return perguntar(this,
                     u"O mapa pertence aos grupos de mapas %1. Ele será excluído com os seus apontamentos e continuará associado a esses grupos. "
                     "Confirma a exclusão do registro?"_s.arg(grupos.join(u", "_s)),
                     true);
}

} // namespace quarvo
