#pragma once

namespace quarvo {

class Dados;

// Declares the datasets of the collection records: tbColeta and the meter changes tbTrocaKMHora.
void declararDatasetsColeta(Dados& dados);

} // namespace quarvo
