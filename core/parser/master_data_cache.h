#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quarvo {

class Conexao;

struct ItemMapa {
    int ordem = 0;
    int origemdados = 0;
};

// The master data an import resolves codes against, read once per import:
// the unit's maps, items and registrations, and the vehicles by typed code
// and cost objects by short code of every unit.
class CadastrosDaImportacao {
public:
    CadastrosDaImportacao(Conexao& conexao, int idUnidade);
    // Without a database: no master data until maps are given (the fuzzer's).
    CadastrosDaImportacao() = default;
    void definirMapa(int idmapa, const QString& tipo, const QList<ItemMapa>& itens)
    {
        tiposMapa_.insert(idmapa, tipo);
        itens_.insert(idmapa, itens);
    }

    std::optional<QString> tipoMapa(int idmapa) const;
    QList<ItemMapa> itens(int idmapa) const { return itens_.value(idmapa); }

    // Description of a code in one of the unit's tables (empty when unknown).
    QString descricao(const QString& tabela, qint64 codigo) const;
    QString nomeVeiculo(const QString& idveiculo) const { return veiculos_.value(idveiculo.trimmed().toUpper()); }
    QString nomeApontador(const QString& idapontador) const { return apontadores_.value(idapontador.trimmed().toUpper()); }
    // idveiculo and name of the vehicle with that typed code, in any unit.
    std::optional<QPair<QString, QString>> veiculoPorCodigo(qint64 codigo) const;
    QString codargPorCodkelv(qint64 codkelv) const { return diagramas_.value(codkelv); }

private:
    QHash<int, QString> tiposMapa_;
    QHash<int, QList<ItemMapa>> itens_;
    QHash<QString, QHash<qint64, QString>> descricoes_;
    QHash<QString, QString> veiculos_;
    QHash<QString, QString> apontadores_;
    QHash<qint64, QPair<QString, QString>> veiculosPorCodigo_;
    QHash<qint64, QString> diagramas_;
};

} // namespace quarvo
