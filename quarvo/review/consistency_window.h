#pragma once

#include "quarvo/app/base_window.h"

#include <functional>

class QProgressBar;
class QTreeWidget;

namespace quarvo {

class CampoData;
struct Contexto;

// "Consistência de coletas": checks the records of one day and lists what
// it found, writing nothing.
class TfConsistencia : public T_FPai {
    Q_OBJECT
public:
    explicit TfConsistencia(Contexto& contexto, QWidget* pai = nullptr);

    void Consistir();
    // The row's record in the editing window; after OK the day is checked again.
    void ListView1DblClick();
    std::function<bool(int idcoleta)> editarRegistro;

    CampoData* edData;
    QTreeWidget* ListView1;
    QProgressBar* progresso;

private:
    Contexto& contexto_;
};

} // namespace quarvo
