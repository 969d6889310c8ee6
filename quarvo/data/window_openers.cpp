/*
 * Stores in the context the functions through which one window opens another, so the opening
 * window needs the context and not the other window's header. Each lambda holds the context by
 * reference: the context must outlive the openers and stay at the same address, and a copy of it
 * would still open windows on the original.
 */
#include "quarvo/data/window_openers.h"

#include "core/report/report.h"
#include "core/terminal/ibutton.h"
#include "quarvo/app/context.h"
#include "quarvo/mail/report_email_dialog.h"
#include "quarvo/report/preview_window.h"
#include "quarvo/review/editing_window.h"
#include "quarvo/review/review_window.h"
#include "quarvo/sapexport/export_window.h"
#include "quarvo/terminal/ibutton_dialog.h"

namespace quarvo {

void ligarAberturas(Contexto& contexto)
{
    Aberturas& a = contexto.aberturas;
    a.revisao = [&contexto](QWidget* pai, const SelecaoResumo& selecao, const QDate& primeiroDia, const QDate& diaFinal) {
        abrirRevisao(contexto, pai, selecao, primeiroDia, diaFinal);
    };
    a.correcao = [&contexto](QWidget* pai, int idcoleta, bool insercao) { return editarApontamento(contexto, pai, idcoleta, insercao); };
    a.exportacaoSap = [&contexto](QWidget* pai, const QList<std::pair<int, QDateTime>>& registros) { exportarDaRevisao(contexto, pai, registros); };
    a.previa = [&contexto](QWidget* pai, Relatorio relatorio) {
        // The report is moved into the preview, a local object that lives until exec returns.
        TfVisualizaRelatorio previa(contexto, std::move(relatorio), pai);
        previa.exec();
    };
    a.leituraIButton = [&contexto](QWidget* pai) { return lerIButton(contexto, pai); };
    a.envioPorEmail = [&contexto](QWidget* pai, const QString& assunto, const std::function<QString()>& anexo) {
        enviarPorEmail(contexto.sessao, pai, assunto, anexo);
    };
}

} // namespace quarvo
