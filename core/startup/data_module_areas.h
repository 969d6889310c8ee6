#pragma once

#include <memory>

namespace quarvo {

class Conexao;
class Dados;
struct SessaoAtual;

// The module as the program uses it after signing in: every area's datasets
// declared, their statements built from the connected database and adapted
// to the server.
std::unique_ptr<Dados> abrirModuloDeDados(Conexao& conexao, SessaoAtual& sessao);

} // namespace quarvo
