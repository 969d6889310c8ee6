#pragma once

#include <QDate>
#include <QString>

namespace quarvo {

class ListaResumo;

inline const QString MensagemPlanilhaGerada = QStringLiteral("Arquivo gerado com sucesso!");

// The review list as a workbook: "DADOS DA COLETA" merged over A1:O1, gold
// headings in row 2, one bordered row of text per record from row 3, rows
// with an even number filled light blue, columns as wide as their text.
// Throws Erro when the file cannot be written.
void gravarPlanilhaColetas(const ListaResumo& lista, const QString& caminho);

// "Coletas_2026-12-13.xlsx": the name offered when saving.
QString nomePadraoDaPlanilha(const QDate& dia);

} // namespace quarvo
