/*
 * Adapts the Terminal interface to the link library's exported functions, handing texts over in
 * the local 8-bit encoding and returning the library's result codes unchanged.
 */
#pragma once

#include "core/base/terminal.h"

#include <vantilink/ports.h>
#include <vantilink/vantilink.h>

namespace quarvo {

// The exchanges through the link library's exports, as every host calls them.
class TerminalExportado : public Terminal {
public:
    // The converted path is a temporary that lives only until QV_Coletar returns.
    int coletar(int porta, const QString& arquivo) override { return QV_Coletar(porta, arquivo.toLocal8Bit().constData()); }
    int apagar(int porta) override { return QV_Apagar(porta); }
    int acertarDataHora(int porta, const QString& dataHora) override { return QV_Datahora(porta, dataHora.toLocal8Bit().constData()); }
    QString dispositivo(int porta) const override { return vantilink::caminhoPorta(porta, vantilink::pastaDoPrograma()); }
    QString faltaDePermissao(int porta) const override { return vantilink::faltaDePermissao(porta, vantilink::pastaDoPrograma()); }
};

} // namespace quarvo
