/*
 * Shows a loaded report page by page in a dialog and lets the user print it, save it as PDF or
 * mail it. visualizarRelatorioDeCadastro loads the report and runs the dialog, which then owns it;
 * the view inside draws from that same object and also holds the current page and zoom. Page
 * navigation goes through irPara, which keeps the view, the page box and the buttons in step.
 * Printing and PDF writing run through executarForaDaTela, with ProgressoDePaginas carrying the
 * page count one way and the cancel request the other.
 */
#include "quarvo/report/preview_window.h"

#include "core/base/errors.h"
#include "core/report/registration_reports.h"
#include "quarvo/app/background_run.h"
#include "quarvo/app/context.h"
#include "quarvo/report/page_view.h"
#include "widgets/messages.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>

namespace quarvo {

namespace {

constexpr double ZoomMinimo = 0.25, ZoomMaximo = 4;

// A box that follows a long run page by page and lets the user stop it.
// The pages written so far on a box with Cancelar; the writing runs on
// another thread and only counts, the box follows the count.
class ProgressoDePaginas {
public:
    // The timer copies the count into the box every 100 ms, because widgets may only be touched
    // from the GUI thread. The connected lambdas capture this, so the object must stay where it
    // was built.
    ProgressoDePaginas(QWidget* pai, const QString& texto, int total) : caixa_(texto, QStringLiteral("Cancelar"), 0, total, pai)
    {
        caixa_.setWindowModality(Qt::WindowModal);
        caixa_.setMinimumDuration(500);
        QObject::connect(&caixa_, &QProgressDialog::canceled, [this] { cancelado_ = true; });
        QObject::connect(&relogio_, &QTimer::timeout, [this] { caixa_.setValue(pagina_.load()); });
        relogio_.start(100);
    }
    // From the writing's thread: false once the user cancelled.
    bool operator()(int pagina, int)
    {
        pagina_ = pagina;
        return !cancelado_;
    }
    // Reaching the maximum makes QProgressDialog reset and hide itself, so the box also goes away
    // when the run ended early.
    ~ProgressoDePaginas() { caixa_.setValue(caixa_.maximum()); }
    QWidget* caixa() { return &caixa_; }

private:
    QProgressDialog caixa_;
    QTimer relogio_;
    std::atomic<int> pagina_{0};
    std::atomic<bool> cancelado_{false};
};

} // namespace

TfVisualizaRelatorio::TfVisualizaRelatorio(Contexto& contexto, Relatorio relatorio, QWidget* pai)
    : QDialog(pai), contexto_(contexto), relatorio_(std::move(relatorio))
{
    // From here on only the member relatorio_ may be read; the constructor's argument has been
    // moved from.
    setWindowTitle(relatorio_.titulo());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* barra = new QToolBar(this);
    barra->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const auto acao = [this, barra](const char* texto, QStyle::StandardPixmap icone, const QKeySequence& atalho = {}) {
        auto* a = new QAction(style()->standardIcon(icone), QString::fromUtf8(texto), this);
        a->setShortcut(atalho);
        barra->addAction(a);
        return a;
    };
    actAjustar = acao("Ajustar à página", QStyle::SP_TitleBarNormalButton);
    actAumentar = acao("Aumentar", QStyle::SP_ArrowUp, QKeySequence::ZoomIn);
    actDiminuir = acao("Diminuir", QStyle::SP_ArrowDown, QKeySequence::ZoomOut);
    barra->addSeparator();
    actPrimeira = acao("Primeira", QStyle::SP_MediaSkipBackward, Qt::Key_Home);
    actAnterior = acao("Anterior", QStyle::SP_MediaSeekBackward, Qt::Key_PageUp);
    edPagina = new QSpinBox(this);
    edPagina->setRange(1, relatorio_.paginas());
    edPagina->setAccelerated(true);
    barra->addWidget(edPagina);
    total_ = new QLabel(QStringLiteral(" de %1 ").arg(relatorio_.paginas()), this);
    barra->addWidget(total_);
    actProxima = acao("Próxima", QStyle::SP_MediaSeekForward, Qt::Key_PageDown);
    actUltima = acao("Última", QStyle::SP_MediaSkipForward, Qt::Key_End);
    barra->addSeparator();
    actImprimir = acao("Imprimir", QStyle::SP_DialogApplyButton, QKeySequence::Print);
    actSalvarPdf = acao("Salvar PDF", QStyle::SP_DialogSaveButton, QKeySequence::Save);
    btEnviaEmail = acao("Enviar email", QStyle::SP_DialogYesButton);
    btEnviaEmail->setObjectName(QStringLiteral("btEnviaEmail"));
    // Zoom and paging by icon (their names are the tips); the three that
    // act on the report by name as well.
    for (QAction* a : {actImprimir, actSalvarPdf, btEnviaEmail})
        static_cast<QToolButton*>(barra->widgetForAction(a))->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(barra);

    rolagem_ = new QScrollArea(this);
    rolagem_->setAlignment(Qt::AlignCenter);
    rolagem_->setBackgroundRole(QPalette::Dark);
    // The view keeps a reference, so it must be given the member, which lives as long as the
    // dialog.
    visao_ = new VisaoDaPagina(relatorio_, rolagem_);
    rolagem_->setWidget(visao_);
    layout->addWidget(rolagem_, 1);

    connect(actAjustar, &QAction::triggered, this, &TfVisualizaRelatorio::ajustarAPagina);
    connect(actAumentar, &QAction::triggered, this, [this] { zoom(1.25); });
    connect(actDiminuir, &QAction::triggered, this, [this] { zoom(0.8); });
    // Pages count from 0 here and from 1 in the page box. The steps may ask for a page outside the
    // report, since irPara clamps it.
    connect(actPrimeira, &QAction::triggered, this, [this] { irPara(0); });
    connect(actAnterior, &QAction::triggered, this, [this] { irPara(visao_->pagina() - 1); });
    connect(actProxima, &QAction::triggered, this, [this] { irPara(visao_->pagina() + 1); });
    connect(actUltima, &QAction::triggered, this, [this] { irPara(relatorio_.paginas() - 1); });
    connect(edPagina, &QSpinBox::valueChanged, this, [this](int n) { irPara(n - 1); });
    connect(actImprimir, &QAction::triggered, this, &TfVisualizaRelatorio::imprimir);
    connect(actSalvarPdf, &QAction::triggered, this, &TfVisualizaRelatorio::salvarPdf);
    connect(btEnviaEmail, &QAction::triggered, this, &TfVisualizaRelatorio::EnviarEmail);

    resize(900, 700);
    // Gives the view a size to start with; the fitted zoom and the state of the navigation buttons
    // come with the first showEvent.
    visao_->mostrar(0, 1);
}

TfVisualizaRelatorio::~TfVisualizaRelatorio() = default;

void TfVisualizaRelatorio::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // The viewport has its real size only once the dialog is shown. A later show event must not
    // fit again, or it would discard the zoom the user chose.
    if (!ajustada_) {
        ajustada_ = true;
        ajustarAPagina();
    }
}

void TfVisualizaRelatorio::irPara(int pagina)
{
    // With 5 pages, Próxima on the last one asks for 5 and gets 4; Anterior on the first asks for
    // -1 and gets 0.
    pagina = qBound(0, pagina, relatorio_.paginas() - 1);
    if (pagina != visao_->pagina())
        visao_->mostrar(pagina, visao_->zoom());
    // Without the blocker, setValue would emit valueChanged and enter irPara again.
    const QSignalBlocker quieto(edPagina);
    edPagina->setValue(pagina + 1);
    actPrimeira->setEnabled(pagina > 0);
    actAnterior->setEnabled(pagina > 0);
    actProxima->setEnabled(pagina + 1 < relatorio_.paginas());
    actUltima->setEnabled(pagina + 1 < relatorio_.paginas());
    rolagem_->verticalScrollBar()->setValue(0);
}

void TfVisualizaRelatorio::ajustarAPagina()
{
    // Takes the smaller of the two ratios so that the whole page fits, less 8 pixels of margin.
    // For a 900 by 650 viewport at 96 dpi, the width allows 892 / 794 = 1.12 and the height 642 /
    // 1123 = 0.57, so the zoom is 0.57.
    const QSizeF pagina = visao_->tamanhoDaPagina();
    const QSize area = rolagem_->viewport()->size() - QSize(8, 8);
    visao_->mostrar(visao_->pagina(), qBound(ZoomMinimo, qMin(area.width() / pagina.width(), area.height() / pagina.height()), ZoomMaximo));
    // The page is unchanged, so this draws nothing new; it brings the page box and buttons up to
    // date and scrolls to the top.
    irPara(visao_->pagina());
}

void TfVisualizaRelatorio::zoom(double fator)
{
    // The factors 1.25 and 0.8 undo each other, except at the limits: 3.5 goes up to 4 instead of
    // 4.375, and then down to 3.2.
    visao_->mostrar(visao_->pagina(), qBound(ZoomMinimo, visao_->zoom() * fator, ZoomMaximo));
}

void TfVisualizaRelatorio::imprimir()
{
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setDocName(QStringLiteral("Relatório de Cadastro"));
    impressora.setPageSize(QPageSize(QPageSize::A4));
    impressora.setPageOrientation(QPageLayout::Portrait);
    // Puts the painter's origin at the corner of the paper instead of at the printer's margins.
    impressora.setFullPage(true);
    impressora.setFromTo(1, relatorio_.paginas());
    QPrintDialog dialogo(&impressora, this);
    dialogo.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    int primeira = 0, ultima = relatorio_.paginas() - 1;
    // The dialog counts pages from 1 and the engine from 0. In a report of 5 pages, a choice of 2
    // to 9 becomes 1 to 4, so four pages are printed.
    if (impressora.printRange() == QPrinter::PageRange) {
        primeira = qMax(impressora.fromPage(), 1) - 1;
        ultima = qMin(impressora.toPage(), relatorio_.paginas()) - 1;
    }
    ProgressoDePaginas progresso(this, QStringLiteral("Imprimindo..."), ultima - primeira + 1);
    bool abriu = true;
    // The lambda uses this method's locals by reference, so executarForaDaTela must not return
    // before it has finished. abriu carries a failed start back, to be reported below once the
    // progress box is no longer needed.
    executarForaDaTela(
        [&] {
            QPainter pintor;
            if (!pintor.begin(&impressora)) {
                abriu = false;
                return;
            }
            for (int pagina = primeira; pagina <= ultima; ++pagina) {
                // Asked before each page, so a cancel takes effect between pages and not halfway
                // through one. The count passed is that of the pages already drawn; the second
                // argument is ignored.
                if (!progresso(pagina - primeira, 0)) {
                    impressora.abort();
                    return;
                }
                // begin has already opened the first sheet; calling newPage for it too would print
                // a blank one.
                if (pagina > primeira)
                    impressora.newPage();
                relatorio_.desenharPagina(pintor, pagina);
            }
            pintor.end();
        },
        progresso.caixa());
    if (!abriu)
        mostrarErro(this, QStringLiteral("Não foi possível imprimir o relatório."));
}

bool TfVisualizaRelatorio::gravarPdf(const QString& caminho)
{
    try {
        // Declared inside the try so that an error destroys it, and closes its box, before the
        // message appears. It goes to exportarPdf through std::ref because its atomics and
        // captured this rule out a copy.
        ProgressoDePaginas progresso(this, QStringLiteral("Gravando o PDF..."), relatorio_.paginas());
        bool gravado = false;
        executarForaDaTela([&] { gravado = exportarPdf(relatorio_, caminho, std::ref(progresso)); }, progresso.caixa());
        return gravado;
    } catch (const Erro& erro) {
        mostrarErro(this, QStringLiteral("Não foi possível gravar o PDF."), erro);
        return false;
    }
}

void TfVisualizaRelatorio::salvarPdf()
{
    QString caminho = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar PDF"), QDir::home().filePath(QStringLiteral("relatorio.pdf")),
                                                   QStringLiteral("Arquivos PDF (*.pdf)"));
    if (caminho.isEmpty())
        return;
    if (!caminho.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        caminho += QStringLiteral(".pdf");
    gravarPdf(caminho);
}

void TfVisualizaRelatorio::EnviarEmail()
{
    // The mail handler is optional; without one the action does nothing.
    if (!contexto_.aberturas.envioPorEmail)
        return;
    // A folder of this run's own: two users or two previews never share the
    // file, and a failed export can never send an older one.
    QTemporaryDir temporaria;
    // The handler gets a function that writes the attachment when called and returns its path, or
    // an empty string if the folder could not be made or the export was cancelled or failed.
    // temporaria deletes its folder when this method returns, so the handler must be done with
    // both function and file by then.
    contexto_.aberturas.envioPorEmail(this, QStringLiteral("Enviando relatório ") + relatorio_.titulo(), [&]() -> QString {
        const QString anexo = QDir(temporaria.path()).filePath(QStringLiteral("relatorio.pdf"));
        return temporaria.isValid() && gravarPdf(anexo) ? anexo : QString();
    });
}

void visualizarRelatorioDeCadastro(Contexto& contexto, const RelatorioDeCadastro& cadastro, QWidget* pai)
{
    // The optional lets the report be built inside the try and still be used after it.
    std::optional<Relatorio> relatorio;
    try {
        relatorio.emplace(carregarRelatorio(contexto.conexao, cadastro.definir(contexto.sessao), contexto.sessao.VersaoPrograma));
    } catch (const Erro& erro) {
        mostrarErro(pai, QStringLiteral("Não foi possível abrir o relatório."), erro);
        return;
    }
    // Only reports flagged codigoEDescricao stop here when they have no detail lines; the others
    // open the preview even when empty.
    if (cadastro.codigoEDescricao && relatorio->linhasDeDetalhe() == 0) {
        informar(pai, MensagemSemRegistros);
        return;
    }
    TfVisualizaRelatorio previa(contexto, std::move(*relatorio), pai);
    previa.exec();
}

} // namespace quarvo
