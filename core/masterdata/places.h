#pragma once

#include <QList>
#include <QString>

namespace quarvo {

class Conexao;
struct SessaoAtual;
enum class OperacaoRegistro;

struct Pais {
    QString idpais;
    QString nome;
};

struct Estado {
    QString idestado; // the key, alone
    QString idpais;
    QString nome;
};

struct Cidade {
    int idcidade = 0;
    QString idestado;
    QString idpais;
    QString nomecidade;
};

// Countries, states and cities as the places tree keeps them: every change
// needs the signed-in user's right to insert, change or delete records, and
// is checked, written and committed in one transaction; a code that changes
// takes the rows under it along. Refusals are Recusa with the window's texts.
class CadastroDeLugares {
public:
    CadastroDeLugares(Conexao& conexao, const SessaoAtual& sessao) : conexao_(conexao), sessao_(sessao) {}

    QList<Pais> paises() const;
    QList<Estado> estados() const;
    QList<Cidade> cidades() const;

    // codigoAnterior empty: a new row.
    void gravarPais(const QString& codigoAnterior, const Pais& pais);
    void gravarEstado(const QString& codigoAnterior, const Estado& estado);
    // Returns the city's number (generated for a new one).
    int gravarCidade(const Cidade& cidade);

    // A country with states, or a state with cities, is refused.
    void excluirPais(const QString& idpais);
    void excluirEstado(const QString& idestado);
    void excluirCidade(int idcidade);

    static const QString SiglaDoPais, NomeDoPais, SiglaDoEstado, NomeDoEstado, NomeDaCidade;

private:
    int contar(const QString& sql, const QString& valor) const;
    void exigirDireito(OperacaoRegistro operacao) const;
    Conexao& conexao_;
    const SessaoAtual& sessao_;
};

} // namespace quarvo
