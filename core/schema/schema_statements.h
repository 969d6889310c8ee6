#pragma once

#include "core/db/server_kind.h"

#include <QString>
#include <QStringList>

namespace quarvo {

// The statements that create and bring up to date the program's databases
// and tables, per server; the tables of a new database are in
// creation_scripts.h.
class DialetoDoEsquema {
public:
    static const DialetoDoEsquema& de(TipoBanco tipo);
    virtual ~DialetoDoEsquema() = default;

    // The databases named :nome as the server compares names, each with
    // whether the server folds the case of names (1) or not (0): where it
    // does not, only a name equal letter for letter is the same database.
    virtual QString consultaExistenciaBanco() const = 0;
    // Database names cannot be bound: they are checked against a strict
    // pattern (Erro otherwise) and quoted.
    QString comandoCriarBanco(const QString& nome) const;
    QString comandoExcluirBanco(const QString& nome) const;
    // The statements that let the SAP side write "E" into the staging status
    // columns of a database created before it could (MySQL's enums); each
    // runs only when consultaTipoColuna's column_type lacks "'E'".
    virtual QStringList colunasStatusSapRestritas() const = 0;
    QString consultaTipoColuna() const;
    QString comandoPermitirRejeicaoSap(const QString& coluna) const;
    // The history of record corrections (who changed which column of a
    // collected record, when, from what to what).
    virtual QString comandoCriarTabelaAlteracoes() const = 0;
    // The files imported, by digest, so that a file is never imported twice.
    virtual QString comandoCriarTabelaArquivos() const = 0;
    // The grant an administrator gives an account so that it can create
    // the program's own tables and keys (shown, never run).
    virtual QString concessaoParaCriarTabelas(const QString& banco, const QString& usuario) const = 0;

protected:
    virtual TipoBanco tipo() const = 0;
};

} // namespace quarvo
