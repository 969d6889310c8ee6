#pragma once

#include <QString>

#include <functional>

namespace quarvo {

// Called while a long run goes: total once with the number of records, then
// passo after each one (a window keeps itself responsive there).
struct Acompanhamento {
    std::function<void(int total)> total;
    std::function<void()> passo;
    // The run waits for another run of the same work to end (the text says so).
    std::function<void(const QString& texto)> aguardando;
};

} // namespace quarvo
