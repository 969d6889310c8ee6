#pragma once

namespace quarvo {

class Dados;

// Declares the datasets of companies, units and places (countries, states
// and cities, the cities following the current state), with the start-up's
// company/unit queries.
void declararDatasetsLocais(Dados& dados);

} // namespace quarvo
