#pragma once

#include "quarvo/app/base_window.h"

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

    CampoData* edData;
    QTreeWidget* ListView1;
    QProgressBar* progresso;

private:
    Contexto& contexto_;
};

} // namespace quarvo
