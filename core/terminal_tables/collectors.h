#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace quarvo {

class Conexao;
struct SessaoAtual;

struct Responsavel {
    QString idapontador;
    QString nomeapontador;
};

// The apontadores responsible for a collector (by its number alone: the
// number is unique across units). Changes need the signed-in user's right
// to insert or delete records, and run in one transaction each, committed
// at their end and rolled back on any error.
class ResponsaveisDoColetor {
public:
    ResponsaveisDoColetor(Conexao& conexao, const SessaoAtual& sessao) : conexao_(conexao), sessao_(sessao) {}

    QList<Responsavel> listar(int idcoletor) const;
    // A person already responsible is left as they are; returns whether one was added.
    bool incluir(int idcoletor, const QString& idapontador);
    void excluir(int idcoletor, const QString& idapontador);

private:
    Conexao& conexao_;
    const SessaoAtual& sessao_;
};

// How many collectors of any unit have this number.
int coletoresComNumero(Conexao& conexao, int idcoletor);

} // namespace quarvo
