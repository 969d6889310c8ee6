#pragma once

#include "dataset.h"

#include <QMap>
#include <QString>

#include <memory>
#include <vector>

namespace quarvo {

class Conexao;
struct SessaoAtual;

// The shared data module: one editable dataset per maintained table, the
// read-only queries and scripts of the module, and the rules that run when
// those datasets open, start a row, edit, post or delete.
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
    Dataset& adicionar(DefinicaoDataset definicao);
    void instalarRegras();

    Conexao& conexao_;
    SessaoAtual& sessao_;
    std::vector<std::unique_ptr<Dataset>> datasets_;
    QMap<QString, QString> consultas_;
    QVariant apontadorLembrado_;
    QVariant veiculoLembrado_;
    bool grupoNovo_ = false;
};

} // namespace quarvo
