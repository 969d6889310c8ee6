#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace quarvo {

class Relatorio;
struct IdentificadorIButton;
struct SelecaoResumo;

// How a window opens a window of another area. Whoever composes the program
// fills these in (quarvo/data), so that no window folder includes another's;
// one left empty opens nothing.
struct Aberturas {
    // The review screen on a selection: the collection and its reports.
    std::function<void(QWidget* pai, const SelecaoResumo& selecao, const QDate& primeiroDia, const QDate& diaFinal)> revisao;
    // The correction of one record, or a new one (idcoleta 0 with insercao):
    // whether it was saved. The review and the SAP export's list.
    std::function<bool(QWidget* pai, int idcoleta, bool insercao)> correcao;
    // The SAP export of the records a review lists, with their times.
    std::function<void(QWidget* pai, const QList<std::pair<int, QDateTime>>& registros)> exportacaoSap;
    // A report's preview, modal.
    std::function<void(QWidget* pai, Relatorio relatorio)> previa;
    // A key read on the iButton reader; nothing when the user gives up.
    std::function<std::optional<IdentificadorIButton>(QWidget* pai)> leituraIButton;
    // A file sent by e-mail: the mail settings first where there are none
    // (nothing is sent then), otherwise the composition with the file that
    // anexo makes (an empty path: it could not, and nothing opens).
    std::function<void(QWidget* pai, const QString& assunto, const std::function<QString()>& anexo)> envioPorEmail;
};

} // namespace quarvo
