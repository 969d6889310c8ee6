#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quarvo {

class Conexao;
struct SessaoAtual;

struct ParEmpresaUnidade {
    int idEmpresa = 0;
    QString nomeEmpresa;
    int idUnidade = 0;
    QString nomeUnidade;
};

int contarUnidades(Conexao& conexao);

// The company/unit pairs the login may work in (company, its city and the
// unit must exist), ordered by company and unit name; with a filter, only the
// pairs whose unit or company name contains it.
QList<ParEmpresaUnidade> paresDoUsuario(Conexao& conexao, const QString& login, const std::optional<QString>& filtro = std::nullopt);

// The pairs the signed-in user may enter now: those of paresDoUsuario in
// the companies whose row took the password (SessaoAtual::EmpresasDoLogin).
QList<ParEmpresaUnidade> paresParaEntrar(Conexao& conexao, const SessaoAtual& sessao, const std::optional<QString>& filtro = std::nullopt);

// The default grant of a user without pairs: unit 1 of the lowest company,
// stored as an access row when it is not there yet (committed).
void concederParPadrao(Conexao& conexao, SessaoAtual& sessao);

// Company and unit names of the chosen pair into the session.
void carregarNomes(Conexao& conexao, SessaoAtual& sessao);

} // namespace quarvo
