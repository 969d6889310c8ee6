#pragma once

#include <QString>

namespace quarvo {

// The version of this build (the project's version in CMake): the splash,
// the about box, the reports' footers and --version all show it.
QString versaoDoPrograma();

} // namespace quarvo
