#pragma once

namespace quarvo {

class Dados;

// Declares the datasets of the master data: people, vehicles and the unit's registration tables, with the rule that people and vehicles share one
// identifier space.
void declararDatasetsCadastros(Dados& dados);

} // namespace quarvo
