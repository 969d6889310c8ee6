/*
 * pastaSistema both locates the configuration file and is kept in the session.
 */
#include "quarvo/app/context.h"

#include "core/config/system_ini.h"

namespace quarvo {

Contexto::Contexto(const QString& pastaSistema) : ini(abrirSistemaIni(pastaSistema))
{
    sessao.PastaSistema = pastaSistema;
}

} // namespace quarvo
