/*
 * Edits groups of maps and the list of maps belonging to each. The description is bound to the
 * dataset and saved with the record, whereas adicionar and remover change the list through
 * MapasDoGrupo at once and then reload it. registroMudou ties the two together: it enables the
 * buttons for a stored group and refreshes the grid when the record changes.
 */
#include "quarvo/terminal/map_group_window.h"

#include "core/data/dataset.h"
#include "core/terminal_tables/map_items.h"
#include "quarvo/app/context.h"
#include "quarvo/app/search_dialog.h"
#include "quarvo/terminal/detail_grid.h"
#include "widgets/messages.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quarvo {

using namespace Qt::StringLiterals;

TfGrupoMapa::TfGrupoMapa(Contexto& contexto, QWidget* pai) : T_FPaiDB(contexto, contexto.dados->dataset(u"tbGrupomapa"_s), pai)
{
    definirTitulo(u"Grupos de mapas"_s);
    auto* form = new QFormLayout;
    edDescricao = new QLineEdit(this);
    edDescricao->setObjectName(u"edDescricao"_s);
    edDescricao->setMaxLength(50);
    form->addRow(u"Descrição"_s, edDescricao);
    conteudo()->addLayout(form);
    vincular(edDescricao, u"descricao"_s);

    const CaixaDeDetalhe caixa = criarCaixaDeDetalhe(this, u"Mapas do grupo"_s, {u"Nº mapa"_s, u"Mapa"_s}, {u"Adiciona"_s, u"Remove"_s});
    grdMapas = caixa.grade;
    grdMapas->setObjectName(u"grdMapas"_s);
    grdMapas->setColumnWidth(0, 90);
    btAdiciona = caixa.botoes[0];
    btRemove = caixa.botoes[1];
    conteudo()->addWidget(caixa.caixa, 1);

    connect(btAdiciona, &QPushButton::clicked, this, &TfGrupoMapa::adicionar);
    connect(btRemove, &QPushButton::clicked, this, &TfGrupoMapa::remover);
    resize(700, 559);
}

int TfGrupoMapa::grupoAtual() const
{
    // The result 0 stands for "no group": dataset closed, dataset empty or number null.
    return dataset().aberto() && !dataset().vazio() ? dataset().valor(u"idgrupomapa"_s).toInt() : 0;
}

void TfGrupoMapa::registroMudou()
{
    // A group still being edited may have no stored number for maps to refer to, so the buttons
    // wait until the edit ends.
    const bool salvo = !editando() && grupoAtual() > 0;
    btAdiciona->setEnabled(salvo);
    btRemove->setEnabled(salvo);
    if (!editando())
        recarregar();
}

void TfGrupoMapa::recarregar()
{
    QList<QStringList> linhas;
    QList<QVariant> chaves;
    if (grupoAtual() > 0) {
        tentar(u"Não foi possível ler os mapas do grupo."_s, [&] {
            for (const MapaDoGrupo& mapa : MapasDoGrupo(contexto_.conexao, contexto_.sessao).listar(grupoAtual())) {
                linhas.append({QString::number(mapa.idmapa), mapa.descricao});
                chaves.append(mapa.idmapa);
            }
        });
    }
    // Also runs with empty lists, so the maps of the previous group do not stay on screen when
    // there is no current one.
    grdMapas->preencher(linhas, chaves);
}

void TfGrupoMapa::adicionar()
{
    MapasDoGrupo mapas(contexto_.conexao, contexto_.sessao);
    // Checked before the search opens, so the user does not pick a map for a group that cannot
    // take one. incluir runs under the same error handling later.
    if (!executarOperacao(this, u"Falha ao incluir. Mensagem do sistema: "_s, [&] { mapas.verificarInclusao(grupoAtual()); }))
        return;
    PedidoPesquisa pedido;
    pedido.titulos = {u"Descrição"_s, u"Nº do Mapa"_s};
    pedido.campos = {u"descricao"_s, u"idmapa"_s};
    pedido.tabela = u"tbmapa"_s;
    pedido.cabecalho = u"Mapas"_s;
    pedido.limitePadrao = u"100"_s;
    const auto escolhido = Pesquisar(contexto_, pedido, this);
    // Index 1 is idmapa, following the order of campos; null means the search ended without a
    // choice.
    if (escolhido[1].isNull())
        return;
    executarOperacao(this, u"Falha ao incluir. Mensagem do sistema: "_s, [&] { mapas.incluir(grupoAtual(), escolhido[1].toInt()); });
    recarregar();
    // preencher has just selected the first row; this moves the selection to the chosen map if the
    // list contains it, which may not be so after a failed inclusion.
    grdMapas->selecionarChave(escolhido[1].toInt());
}

void TfGrupoMapa::remover()
{
    // An empty list ends here before the question is asked, because || stops at the first true
    // condition.
    if (grdMapas->linhas() == 0 || !perguntar(this, u"Deseja realmente excluir o mapa?"_s))
        return;
    // Kept in a local so the deletion uses the row selected when the user confirmed.
    const int mapa = grdMapas->chaveAtual().toInt();
    executarOperacao(this, u"Falha ao excluir. Mensagem do sistema: "_s,
                     [&] { MapasDoGrupo(contexto_.conexao, contexto_.sessao).excluir(grupoAtual(), mapa); });
    recarregar();
}

void TfGrupoMapa::localizar(bool)
{
    PedidoPesquisa pedido;
    pedido.titulos = {u"Descrição"_s};
    // There is one more field than there are headings: idgrupomapa has no title but still comes
    // back at index 1, where it is needed to open the record.
    pedido.campos = {u"descricao"_s, u"idgrupomapa"_s};
    pedido.tabela = u"tbgrupomapa"_s;
    pedido.cabecalho = u"Grupos de mapas"_s;
    pedido.limitePadrao = u"100"_s;
    pedido.textoInicial = edPesquisa()->text();
    const auto escolhido = Pesquisar(contexto_, pedido, this);
    if (!escolhido[1].isNull())
        abrirRegistro(u"pidgrupomapa"_s, escolhido[1]);
}

} // namespace quarvo
