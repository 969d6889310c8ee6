#pragma once

namespace quarvo {

// Lets the windows breathe for ms milliseconds while a terminal exchange
// pauses between steps.
void aguardarProcessandoEventos(int ms);

} // namespace quarvo
