/*
 * Lets the user mark values of one filter dimension and hands the marked ones back. The
 * constructor runs the query and fills the list; after the dialog is accepted the caller reads the
 * keys and the texts from it. Both are collected in row order, so the key and the text at the same
 * position belong together.
 */
#include "quarvo/review/filter_dialog.h"

#include "core/base/errors.h"
#include "quarvo/app/context.h"
#include "widgets/messages.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace quarvo {

TfFiltra::TfFiltra(Contexto& contexto, DimensaoFiltro dimensao, QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("TfFiltra"));
    setWindowTitle(QStringLiteral("Seleção para filtro"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(descricaoDimensao(dimensao).rotulo, this));
    lista = new QListWidget(this);
    layout->addWidget(lista, 1);
    auto* rotulo = new QLabel(QStringLiteral("Localizar"), this);
    edLocalizar = new QLineEdit(this);
    rotulo->setBuddy(edLocalizar);
    layout->addWidget(rotulo);
    layout->addWidget(edLocalizar);
    auto* botoes = new QDialogButtonBox(this);
    btFiltrar = botoes->addButton(QStringLiteral("&Filtrar"), QDialogButtonBox::AcceptRole);
    botoes->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    layout->addWidget(botoes);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(edLocalizar, &QLineEdit::textChanged, this, &TfFiltra::localizar);
    resize(360, 420);

    try {
        const ConsultaResumo consulta = consultaOpcoesDoFiltro(dimensao, contexto.conexao.dialeto(), contexto.sessao.IdUnidade);
        contexto.conexao.percorrer(consulta.sql, consulta.parametros, [&](QSqlQuery& q) {
            // The first column is the key and the last is the text shown. When the query returns a
            // single column, count() - 1 is 0 and that column serves as both.
            const QString texto = q.value(q.record().count() - 1).toString().trimmed();
            auto* item = new QListWidgetItem(texto, lista);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Setting a state, even unchecked, is what makes Qt draw the box; the flag alone does
            // not.
            item->setCheckState(Qt::Unchecked);
            item->setData(Qt::UserRole, q.value(0));
        });
    } catch (const Erro& erro) {
        // The dialog still opens after a failed read, with the rows added up to then.
        mostrarErro(this, QStringLiteral("Não foi possível ler as opções do filtro."), erro);
    }
}

void TfFiltra::localizar(const QString& texto)
{
    // Every text contains the empty one, so without this, clearing the field would jump to the
    // first row.
    if (texto.isEmpty())
        return;
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->text().contains(texto, Qt::CaseInsensitive)) {
            // Moves the current row without marking it. With no match, the current row stays where
            // it was.
            lista->setCurrentRow(i);
            lista->scrollToItem(lista->item(i));
            return;
        }
}

QVariantList TfFiltra::chavesMarcadas() const
{
    QVariantList chaves;
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->checkState() == Qt::Checked)
            chaves << lista->item(i)->data(Qt::UserRole);
    return chaves;
}

QStringList TfFiltra::textosMarcados() const
{
    QStringList textos;
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->checkState() == Qt::Checked)
            textos << lista->item(i)->text();
    return textos;
}

} // namespace quarvo
