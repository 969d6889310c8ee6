/*
 * Lets the user tick which grid columns show, working on its own copy of the list. The caller
 * reads the result from colunas() after the dialog is accepted; the original list is not changed.
 */
#include "quarvo/review/column_chooser.h"

#include "widgets/messages.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quarvo {

TfEscolheColunas::TfEscolheColunas(const QList<ColunaGrade>& colunas, QWidget* pai) : QDialog(pai), colunas_(colunas)
{
    setObjectName(QStringLiteral("TfEscolheColunas"));
    setWindowTitle(QStringLiteral("Selecione as colunas"));
    auto* layout = new QVBoxLayout(this);
    lista = new QListWidget(this);
    // Row i of the list stands for colunas_[i]; mostrarNomes and colunas() rely on this, so the
    // rows must not be sorted or moved.
    for (const ColunaGrade& c : colunas_) {
        auto* item = new QListWidgetItem(lista);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(c.visivel ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(lista, 1);
    ckNomeReal = new QCheckBox(QStringLiteral("[Com o nome real do campo]"), this);
    layout->addWidget(ckNomeReal);
    auto* botoes = new QDialogButtonBox(this);
    botoes->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    layout->addWidget(botoes);
    connect(botoes, &QDialogButtonBox::accepted, this, &TfEscolheColunas::accept);
    connect(ckNomeReal, &QCheckBox::toggled, this, &TfEscolheColunas::mostrarNomes);
    // Gives the rows their first texts, as toggled has not fired yet.
    mostrarNomes();
    resize(320, 440);
}

void TfEscolheColunas::mostrarNomes()
{
    for (int i = 0; i < lista->count(); ++i) {
        const ColunaGrade& c = colunas_[i];
        // A title Peso with field PESO shows as "Peso [PESO]" when the box is ticked.
        lista->item(i)->setText(ckNomeReal->isChecked() ? QStringLiteral("%1 [%2]").arg(c.titulo, c.campo) : c.titulo);
    }
}

QList<ColunaGrade> TfEscolheColunas::colunas() const
{
    QList<ColunaGrade> c = colunas_;
    for (int i = 0; i < lista->count(); ++i)
        c[i].visivel = lista->item(i)->checkState() == Qt::Checked;
    return c;
}

// One ticked row is enough to close; with none, the message appears and the dialog stays open.
void TfEscolheColunas::accept()
{
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->checkState() == Qt::Checked) {
            QDialog::accept();
            return;
        }
    informar(this, MensagemUmaColunaVisivel);
}

} // namespace quarvo
