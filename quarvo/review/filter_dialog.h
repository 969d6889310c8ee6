#pragma once

#include "core/review/summary_query.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace quarvo {

struct Contexto;

// "Seleção para filtro": the choices of one filter dimension in a check
// list, none checked; "Localizar" jumps to the first choice containing the
// typed text.
class TfFiltra : public QDialog {
    Q_OBJECT
public:
    TfFiltra(Contexto& contexto, DimensaoFiltro dimensao, QWidget* pai = nullptr);

    // After "&Filtrar": the checked keys and their shown texts.
    QVariantList chavesMarcadas() const;
    QStringList textosMarcados() const;

    QLineEdit* edLocalizar;
    QListWidget* lista;
    QPushButton* btFiltrar;

private:
    void localizar(const QString& texto);
};

} // namespace quarvo
