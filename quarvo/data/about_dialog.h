/*
 * A fixed dialog that needs only the session to be built.
 */
#pragma once

#include "quarvo/app/base_window.h"

namespace quarvo {

class TfSobre : public T_FPai {
    Q_OBJECT
public:
    explicit TfSobre(const SessaoAtual& sessao, QWidget* pai = nullptr);
};

} // namespace quarvo
