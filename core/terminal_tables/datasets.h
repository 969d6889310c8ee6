#pragma once

namespace quarvo {

class Dados;

// Declares the datasets of terminal configuration: collectors, their responsible people, maps and map groups.
void declararDatasetsTerminal(Dados& dados);

} // namespace quarvo
