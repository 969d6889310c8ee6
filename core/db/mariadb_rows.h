#pragma once

#include "core/db/read_rows.h"

#include <QSqlDatabase>
#include <QVariantList>

namespace quarvo {

// Runs the select sql, its "?" bound from valores in order, on the
// connection's MariaDB client library and streams its rows to cadaLinha.
// The columns must be integers or texts (Erro otherwise); throws ErroBanco
// with the server's text. False, having run nothing, where the connection
// is not on MariaDB's client library.
bool lerLinhasMariaDb(const QSqlDatabase& banco, const QString& sql, const QVariantList& valores, const CadaLinhaLida& cadaLinha);

} // namespace quarvo
