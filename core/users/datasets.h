#pragma once

namespace quarvo {

class Dados;

// Declares the datasets of users, their menu rows and their company/unit pairs, with the users' read-only query.
void declararDatasetsUsuarios(Dados& dados);

} // namespace quarvo
