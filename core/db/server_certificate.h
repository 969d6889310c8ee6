#pragma once

#include <QString>

#include <optional>

class QSqlDatabase;

namespace quarvo {

// Whether the certificate the server presented on the open MariaDB/MySQL
// connection names host: a DNS name (subject alternative names, or the
// common name when there are none) or an IP address. nullopt when the
// connection carries no TLS of the MariaDB client library, or reaches the
// server through its local socket ("localhost"), where no name is checked.
std::optional<bool> certificadoNomeiaOServidor(const QSqlDatabase& banco, const QString& host);

} // namespace quarvo
