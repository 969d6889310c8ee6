/*
 * Supplies the program's version text, fixed at compile time by QUARVO_VERSAO.
 */
#include "core/base/version.h"

namespace quarvo {

QString versaoDoPrograma()
{
    return QStringLiteral(QUARVO_VERSAO);
}

} // namespace quarvo
