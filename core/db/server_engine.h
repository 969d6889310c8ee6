#pragma once

#include "core/db/read_rows.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace quarvo {

class Conexao;

// How a connection sends bulk work to its server, chosen when it opens. On
// MariaDB's client library: array binding for batches, rows streamed
// without a QVariant per value, LOAD DATA LOCAL. Anywhere else (SQL Server,
// or MariaDB with the bulk paths turned off): prepared statements run row by
// row, rows read through QSqlQuery, no local loads.
class MotorDoBanco {
public:
    virtual ~MotorDoBanco() = default;

    // Whether batches go through array binding: multi-row statements are
    // then not worth building.
    virtual bool envioEmMassa() const = 0;
    // Streams a select's rows to cadaLinha; false when this engine leaves
    // the read to QSqlQuery (the columns must be integers or texts).
    virtual bool lerLinhas(const QString& sql, const QVariantList& valores, const CadaLinhaLida& cadaLinha) = 0;
    // Runs the one-row statement sql for every row of linhas.
    virtual void executarParaCadaLinha(const QString& sql, const QList<QVariantList>& linhas) = 0;
    // Whether a local load may still run here: the engine has them and the
    // server has not refused one yet.
    virtual bool cargaLocalPossivel() const = 0;
    // Inserts the rows of texto (textoDeCargaLocal's form, linhas of them)
    // with one LOAD DATA LOCAL; false, and from then on, when the server
    // does not allow it (nothing was written: send them another way). Any
    // warning of the load throws ErroBanco.
    virtual bool carregarTexto(const QString& tabela, const QStringList& colunas, const QByteArray& texto, qsizetype linhas) = 0;
    // The same for rows not yet in that form.
    bool carregarLinhas(const QString& tabela, const QStringList& colunas, const QList<QVariantList>& linhas);
};

// The engine for an open connection: MariaDB's where its client library
// offers array binding and emMassa allows it, the plain one otherwise.
std::unique_ptr<MotorDoBanco> escolherMotor(Conexao& conexao, bool emMassa);

} // namespace quarvo
