/*
 * Declares a Terminal that passes its owner's callback to the library's exchanges and remembers
 * how the last collection ended.
 */
#pragma once

#include "core/base/terminal.h"

#include <functional>

namespace quarvo {

// The terminal through the link library, its status lines handed on.
class TerminalVantilink : public Terminal {
public:
    explicit TerminalVantilink(std::function<void(const QString&)> mostrar) : mostrar_(std::move(mostrar)) {}
    int coletar(int porta, const QString& arquivo) override;
    int apagar(int porta) override;
    int acertarDataHora(int porta, const QString& dataHora) override;
    QString dispositivo(int porta) const override;
    QString faltaDePermissao(int porta) const override;
    bool recepcaoFalhou() const override { return recepcaoFalhou_; }

private:
    std::function<void(const QString&)> mostrar_;
    // True after a collection that failed in receiving or in saving; false until coletar() has
    // run.
    bool recepcaoFalhou_ = false;
};

} // namespace quarvo
