#pragma once

#include "core/mail/smtp_sender.h"

namespace quarvo {
struct ConfiguracaoEmailCampo;
}

namespace fieldcol {

// The message that carries chosen collection files to the recipients of
// the settings' MAIL section.
quarvo::MensagemEmail mensagemDasColetas(const quarvo::ConfiguracaoEmailCampo& configuracao, const QStringList& arquivos);

} // namespace fieldcol
