#pragma once

#include "core/review/grid_layout.h"

#include <QDialog>

class QCheckBox;
class QListWidget;

namespace quarvo {

// "Selecione as colunas": which columns of the alternative grid show, with
// their field names on request; at least one stays visible.
class TfEscolheColunas : public QDialog {
    Q_OBJECT
public:
    TfEscolheColunas(const QList<ColunaGrade>& colunas, QWidget* pai = nullptr);

    QList<ColunaGrade> colunas() const;
    void accept() override;

    QListWidget* lista;
    QCheckBox* ckNomeReal;

private:
    void mostrarNomes();

    QList<ColunaGrade> colunas_;
};

inline const QString MensagemUmaColunaVisivel = QStringLiteral("Uma coluna deve ficar visível");

} // namespace quarvo
