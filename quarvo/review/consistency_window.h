#pragma once

#include "quarvo/app/base_window.h"

class QDateEdit;
class QProgressBar;
class QTreeWidget;

namespace quarvo {

struct Contexto;

// "Consistência de coletas": checks the records of one day and lists what
// it found, writing nothing.
class TfConsistencia : public T_FPai {
    Q_OBJECT
public:
    explicit TfConsistencia(Contexto& contexto, QWidget* pai = nullptr);

    void Consistir();

    QDateEdit* edData;
    QTreeWidget* ListView1;
    QProgressBar* progresso;

private:
    Contexto& contexto_;
};

} // namespace quarvo
