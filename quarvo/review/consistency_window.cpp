/*
 * Checks the records of one day and shows each line of the result as a row with a coloured dot.
 * Consistir reads the date, gets the lines from PreverConsistencia through executarForaDaTela, and
 * then builds the rows from them; an error in the date or the check ends it with a message.
 * Activating a row passes its record id to editarRegistro, and an accepted edit runs Consistir
 * again, so the list is rebuilt as a whole and not patched.
 */
#include "quarvo/review/consistency_window.h"

#include "core/base/errors.h"
#include "core/consistency/preview.h"
#include "core/db/connection.h"
#include "quarvo/app/background_run.h"
#include "quarvo/app/context.h"
#include "quarvo/app/progress_bar.h"
#include "quarvo/review/editing_window.h"
#include "widgets/date_field.h"
#include "widgets/enter_as_tab.h"
#include "widgets/input_block.h"
#include "widgets/messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quarvo {

namespace {

// The three pictures of the list: passed, a finding, a meter change.
QIcon icone(LinhaPrevia::Icone tipo)
{
    if (tipo == LinhaPrevia::Nenhum)
        return {};
    // Amber is the fallback: a kind other than Nenhum, Ok and Inconsistencia gets it, including
    // one added to the enum later.
    const QColor cor = tipo == LinhaPrevia::Ok ? QColor(0, 150, 0) : tipo == LinhaPrevia::Inconsistencia ? QColor(200, 0, 0) : QColor(230, 170, 0);
    QPixmap imagem(14, 14);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(cor);
    p.setPen(Qt::NoPen);
    // Starting at 1 and 12 wide, the circle ends at 13 of 14 pixels, which leaves its smoothed
    // edge room on both sides.
    p.drawEllipse(1, 1, 12, 12);
    return QIcon(imagem);
}

} // namespace

TfConsistencia::TfConsistencia(Contexto& contexto, QWidget* pai) : T_FPai(contexto.sessao, pai), contexto_(contexto)
{
    definirTitulo(QStringLiteral("Consistência de coletas"));
    auto* linha = new QHBoxLayout;
    edData = new CampoData(QDate::currentDate(), this);
    auto* consistir = new QPushButton(QStringLiteral("Consistir"), this);
    // Push buttons in a dialog are auto-default, so Enter in the date field could otherwise press
    // this one.
    consistir->setAutoDefault(false);
    consistir->setProperty(PropriedadeConfirmaComEnter, true);
    linha->addWidget(new QLabel(QStringLiteral("Data:"), this));
    linha->addWidget(edData);
    linha->addWidget(consistir);
    linha->addStretch();
    conteudo()->addLayout(linha);
    conteudo()->addWidget(new QLabel(QStringLiteral("Resumo das inconsistências"), this));
    ListView1 = new QTreeWidget(this);
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("ID da Coleta"), QStringLiteral("Tipo de mapeamento"), QStringLiteral("Problema")});
    ListView1->header()->resizeSection(0, 100);
    ListView1->header()->resizeSection(1, 140);
    conteudo()->addWidget(ListView1, 1);
    progresso = new QProgressBar(this);
    conteudo()->addWidget(progresso);
    resize(760, 480);
    lembrarTamanho(contexto_.ini);
    connect(consistir, &QPushButton::clicked, this, &TfConsistencia::Consistir);
    connect(ListView1, &QTreeWidget::itemActivated, this, [this] { ListView1DblClick(); }); // Enter or a double click
    editarRegistro = [this](int idcoleta) { return editarApontamento(contexto_, this, idcoleta); };
}

void TfConsistencia::Consistir()
{
    // The date is read before the list is cleared, so an invalid date leaves the previous result
    // on screen.
    QDate dia;
    try {
        dia = edData->data();
    } catch (const Erro& erro) {
        alertar(this, erro.mensagem());
        edData->setFocus();
        return;
    }
    // Cleared before the check runs: if it fails, no rows of an earlier day stay under the new
    // date.
    ListView1->clear();
    QList<LinhaPrevia> linhas;
    try {
        const ProgressoNaBarra barra(progresso, QStringLiteral("Consistindo os apontamentos de %1...").arg(edData->texto()));
        // The work uses the connection it is handed, not contexto_.conexao, and touches no widget;
        // the rows are built afterwards from linhas.
        executarForaDaTela(contexto_.conexao, [&](Conexao& conexao) { linhas = PreverConsistencia(conexao, contexto_.sessao, dia); });
    } catch (const Erro& erro) {
        mostrarErro(this, QStringLiteral("Não foi possível consistir os dados do dia."), erro);
        return;
    }
    const Acompanhamento acompanhamento = acompanharNaBarra(progresso);
    acompanhamento.total(int(linhas.size()));
    {
        // The bar lets the window repaint: the list is not touched meanwhile.
        const EntradaBloqueada bloqueio;
        for (const LinhaPrevia& l : linhas) {
            auto* item = new QTreeWidgetItem(ListView1, {QString::number(l.idcoleta), l.tipo, l.problema});
            item->setIcon(0, icone(l.icone));
            item->setData(0, Qt::UserRole, int(l.icone));
            acompanhamento.passo();
        }
    }
    concluirBarra(progresso);
    informar(this, QStringLiteral("Fim da consistência de dados."));
}

void TfConsistencia::ListView1DblClick()
{
    QTreeWidgetItem* item = ListView1->currentItem();
    if (!item || item->text(0).isEmpty())
        return;
    // Consistir clears the tree and deletes item with it, so item must not be used after this
    // call.
    if (editarRegistro(item->text(0).toInt()))
        Consistir();
}

} // namespace quarvo
