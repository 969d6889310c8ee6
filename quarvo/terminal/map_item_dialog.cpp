/*
 * Builds the small form in which one prompt of a map is typed and converts between its widgets and
 * the prompt's data. A caller may fill it with preencher before exec, to change an existing
 * prompt, or leave it blank for a new one. confirmar decides whether the dialog may close with OK,
 * and the caller then reads dados while the dialog object is still alive. Positions in the lists
 * carry meaning, so their order is part of the data.
 */
#include "quarvo/terminal/map_item_dialog.h"

#include "widgets/button_bar.h"
#include "widgets/field_filters.h"
#include "widgets/messages.h"

#include <QAction>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLineEdit>

namespace quarvo {

TfAddAponta::TfAddAponta(const SessaoAtual& sessao, QWidget* pai) : T_FPai(sessao, pai)
{
    definirTitulo(QStringLiteral("Adicionar apontamento"));
    auto* form = new QFormLayout;
    cbOrigemColetor = new QComboBox(this);
    cbOrigemColetor->setObjectName(QStringLiteral("cbOrigemColetor"));
    cbOrigemColetor->addItem(QStringLiteral("Ibutton"), QStringLiteral("F"));
    cbOrigemColetor->addItem(QStringLiteral("Teclado"), QStringLiteral("C"));
    cbOrigemColetor->setCurrentIndex(-1);
    edMensagem = new QLineEdit(this);
    edMensagem->setObjectName(QStringLiteral("edMensagem"));
    edMensagem->setMaxLength(8);
    // The terminal shows A to Z, space, "-" and "/".
    aceitarSomente(edMensagem, QStringLiteral("[A-Z /-]*"), true);
    edMensagem->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Ten wide letters and 12 pixels leave room to spare around the limit of 8 characters.
    edMensagem->setMaximumWidth(edMensagem->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWWWW")) + 12);
    cbOrigemSistema = new QComboBox(this);
    cbOrigemSistema->setObjectName(QStringLiteral("cbOrigemSistema"));
    cbOrigemSistema->addItems(nomesOrigemDados());
    cbOrigemSistema->setMaxVisibleItems(13);
    // Starting without a row lets confirmar tell an untouched list from a real choice of row 0.
    cbOrigemSistema->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Origem coletor"), cbOrigemColetor);
    form->addRow(QStringLiteral("Mensagem"), edMensagem);
    form->addRow(QStringLiteral("Origem sistema"), cbOrigemSistema);
    conteudo()->addLayout(form);
    conteudo()->addStretch();

    barraDeFerramentas()->addAction(actOk());
    barraDeFerramentas()->addAction(actCancelar());
    barraDeFerramentas()->confirmarComEnter(actOk());
    connect(actOk(), &QAction::triggered, this, &TfAddAponta::confirmar);
    connect(actCancelar(), &QAction::triggered, this, &QDialog::reject);
    fixarTamanho(QSize(640, 235));
}

void TfAddAponta::preencher(const ApontamentoMapa& item)
{
    cbOrigemColetor->setCurrentIndex(item.origemcoletor == QLatin1String("F") ? 0 : 1);
    edMensagem->setText(item.mensagem);
    // A number outside the list selects no row: with 13 names, 12 is the last one accepted and 13
    // gives -1, so confirmar asks for a choice before the change can be accepted.
    cbOrigemSistema->setCurrentIndex(item.origemdados >= 0 && item.origemdados < cbOrigemSistema->count() ? item.origemdados : -1);
}

DadosApontamento TfAddAponta::dados() const
{
    // The row of cbOrigemSistema goes out unchanged as the origin number, so the names must stay
    // in the order of the stored numbers.
    return {cbOrigemColetor->currentIndex() == 0 ? QStringLiteral("F") : QStringLiteral("C"), edMensagem->text(), cbOrigemSistema->currentIndex()};
}

void TfAddAponta::confirmar()
{
    if (cbOrigemSistema->currentIndex() < 0) {
        informar(this, QStringLiteral("Informe a origem dos dados do apontamento."));
        cbOrigemSistema->setFocus();
        return;
    }
    accept();
}

} // namespace quarvo
