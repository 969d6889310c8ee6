#pragma once

#include "core/parser/data_origin.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace quarvo {

class Conexao;
struct SessaoAtual;

// The map types: code and name, in the order the window lists them.
const QList<QPair<QString, QString>>& tiposDeMapa();

inline constexpr int MaximoApontamentosPorMapa = 10;
inline constexpr int MaximoMapasPorGrupo = 20;

struct ApontamentoMapa {
    int idmapaaponta = 0;
    int ordem = 0;
    QString origemcoletor;
    QString mensagem;
    int origemdados = -1;
};

// What the item dialog gives: F (iButton) or C (keypad), the prompt, and the
// data origin (0 to 18).
struct DadosApontamento {
    QString origemcoletor;
    QString mensagem;
    int origemdados = -1;
};

// The prompts of one map, and its memberships in groups, in the session's
// unit. Every change needs the signed-in user's right to insert, change or
// delete records, and runs in one transaction of the connection (begun
// unless one is open) that is committed at its end and rolled back, whole,
// on any error; database errors come out as ErroBanco, refusals of the
// rules and of the rights as Recusa.
class ApontamentosDoMapa {
public:
    ApontamentosDoMapa(Conexao& conexao, const SessaoAtual& sessao);

    QList<ApontamentoMapa> listar(int idmapa) const;

    // Refuses a map without a number and a map already holding ten prompts,
    // before the dialog opens.
    void verificarInclusao(const QVariant& idmapa) const;
    // Appended after the last one.
    int incluir(int idmapa, const DadosApontamento& dados);
    void alterar(int idmapaaponta, const DadosApontamento& dados);
    // Deletes the prompt and numbers the rest 1, 2, 3… in their order.
    void excluir(int idmapa, int idmapaaponta);
    // Swaps the prompt with its neighbour; nothing at either end.
    void subir(int idmapa, int idmapaaponta);
    void descer(int idmapa, int idmapaaponta);

private:
    void mover(int idmapa, int idmapaaponta, int passo);
    Conexao& conexao_;
    const SessaoAtual& sessao_;
    int idunidade_;
};

struct MapaDoGrupo {
    int idmapa = 0;
    QString descricao;
};

class MapasDoGrupo {
public:
    MapasDoGrupo(Conexao& conexao, const SessaoAtual& sessao);

    QList<MapaDoGrupo> listar(int idgrupomapa) const;
    // Refuses a group without a number and a group already holding twenty maps.
    void verificarInclusao(const QVariant& idgrupomapa) const;
    // A map already in the group is left as it is; returns whether one was added.
    bool incluir(int idgrupomapa, int idmapa);
    void excluir(int idgrupomapa, int idmapa);

private:
    Conexao& conexao_;
    const SessaoAtual& sessao_;
    int idunidade_;
};

// The descriptions of the groups a map belongs to (any unit), for the
// question before the map is deleted.
QStringList gruposDoMapa(Conexao& conexao, int idmapa);

} // namespace quarvo
