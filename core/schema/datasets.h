#pragma once

namespace quarvo {

class Dados;

// Declares the datasets of the schema version rows.
void declararDatasetsVersao(Dados& dados);

} // namespace quarvo
