#pragma once

// The MariaDB client library's handle under an open Qt connection, for the
// work Qt's driver does not offer (array binding, local loads, row streams).
#include <QSqlDatabase>

struct st_mysql;

namespace quarvo {

// Null when the connection is closed or not on MariaDB's client library.
st_mysql* manipuladorMariaDb(const QSqlDatabase& banco);

} // namespace quarvo
