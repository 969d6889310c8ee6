#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace quarvo {

// Whether the connection runs on MariaDB's client library, whose array
// binding sends many rows of one prepared statement in one execution.
bool suportaInsercaoEmMassa(const QSqlDatabase& banco);

// Runs the one-row statement sql ("insert ... values (?, ...)") once for
// every row of linhas, all in one execution, every value bound. Throws
// ErroBanco with the server's text.
void inserirEmMassa(const QSqlDatabase& banco, const QString& sql, const QList<QVariantList>& linhas);

} // namespace quarvo
