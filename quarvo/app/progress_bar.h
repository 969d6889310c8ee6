#pragma once

#include "core/progress.h"

class QProgressBar;

namespace quarvo {

// Follows a run on a bar: the total sets its range (a run of nothing gets a
// range of one, never the endless "busy" bar) and each step advances it and
// lets the window repaint.
Acompanhamento acompanharNaBarra(QProgressBar* barra);

// The run is over: the bar shows it full.
void concluirBarra(QProgressBar* barra);

} // namespace quarvo
