#pragma once

#include "core/report/report.h"

#include <QDate>

namespace quarvo {

class Dialeto;
class ListaResumo;

// "Coletas do dia": records per collector on one day of the unit; a record
// of a collector that is not registered still counts.
DefinicaoRelatorio definicaoColetasDoDia(const Dialeto& dialeto, int idUnidade, const QDate& dia);

// "Ocorrências": the answers to one occurrence prompt over a period, in
// every unit.
DefinicaoRelatorio definicaoRespostasOcorrencia(const Dialeto& dialeto, int idocorrencia, const QDate& inicio, const QDate& fim);
inline const QString MensagemSemOcorrencia = QStringLiteral("Selecione uma ocorrência");

// "Coletas": the review list as printed, each record with a second line of
// labelled values.
Relatorio relatorioListaColetas(const ListaResumo& lista, const QString& versaoPrograma);

} // namespace quarvo
