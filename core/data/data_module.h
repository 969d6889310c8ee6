#pragma once

#include "core/data/dataset.h"

#include <QMap>
#include <QString>

#include <memory>
#include <vector>

namespace quarvo {

class Conexao;
struct SessaoAtual;

// The shared data module: hands out the datasets that the areas declare
// into it (each area's declarar… function, called by whoever composes the
// program), the read-only queries, and the adaptations of all that SQL to
// the server. It knows no area.
class Dados {
public:
    Dados(Conexao& conexao, SessaoAtual& sessao);
    ~Dados();

    Conexao& conexao() { return conexao_; }
    SessaoAtual& sessao() { return sessao_; }

    Dataset& dataset(const QString& nome);
    const std::vector<std::unique_ptr<Dataset>>& datasets() const { return datasets_; }

    // Read-only queries and scripts of the module, by component name.
    QString consulta(const QString& nome) const { return consultas_.value(nome); }
    const QMap<QString, QString>& consultas() const { return consultas_; }

    // Used by the areas while they declare themselves. A unit-scoped
    // dataset gets the unit rules: SetarIdUnidade before it opens, the
    // session's unit in every new row.
    Dataset& adicionar(DefinicaoDataset definicao);
    void adicionarConsulta(const QString& nome, const QString& sql) { consultas_.insert(nome, sql); }

    // Builds every dataset's insert, modify and delete statements from the
    // connected database's tables.
    void prepararComandos();
    // Server adaptations of the module's stored SQL (no-ops on SQL Server):
    // drop the "with (nolock)" hints; lower-case everything.
    void AjustarNolock();
    void ConverterSQLMinusculas();

    void IniciarTransacao();
    void SetarIdUnidade(Dataset& dataset);

    // Every statement the module holds: selects, update statements, queries, scripts.
    QStringList todosOsComandos() const;

private:
    Conexao& conexao_;
    SessaoAtual& sessao_;
    std::vector<std::unique_ptr<Dataset>> datasets_;
    QMap<QString, QString> consultas_;
};

// A unit-scoped table read by its own code and the session's unit, with the
// required-field check: "select * from <tabela> with (nolock) where <coluna>
// = :p<coluna> and idunidade = :pidunidade".
DefinicaoDataset porCodigoNaUnidade(const QString& nome, const QString& tabela, const QString& coluna);

// "select count(*) ... where coluna = :identificador" across every unit.
int contarPorIdentificador(Dados& dados, const QString& tabela, const QString& coluna, const QVariant& valor);

} // namespace quarvo
