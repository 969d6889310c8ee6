#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace quarvo {

// Whether the connection runs on MariaDB's client library, whose array
// binding sends many rows of one prepared statement in one execution.
bool suportaExecucaoEmMassa(const QSqlDatabase& banco);

// Runs the one-row statement sql ("insert ... values (?, ...)", "update ...
// where x = ?") once for every row of linhas, all in one execution, every
// value bound. Throws ErroBanco with the server's text.
void executarEmMassa(const QSqlDatabase& banco, const QString& sql, const QList<QVariantList>& linhas);

} // namespace quarvo
