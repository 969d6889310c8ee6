#pragma once

#include <functional>

namespace quarvo {

// Called while a long run goes: total once with the number of records, then
// passo after each one (a window keeps itself responsive there).
struct Acompanhamento {
    std::function<void(int total)> total;
    std::function<void()> passo;
};

} // namespace quarvo
