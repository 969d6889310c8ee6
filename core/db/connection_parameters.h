#pragma once

#include "core/db/server_kind.h"

#include <QString>

namespace quarvo {

// Where and how to reach the database server: the [BANCO] settings of
// SISTEMA.INI as a connection takes them.
struct ParametrosConexao {
    TipoBanco tipo = TipoBanco::MySQL;
    QString host = QStringLiteral("localhost");
    int porta = 3306;
    QString banco; // empty: the server itself, no database
    QString usuario;
    QString senha;
    // Seconds a read or write may wait on the server (MySQL/MariaDB): a
    // stalled server ends in a clear error instead of a frozen program. Long
    // enough for a large batch statement.
    int tempoLimite = 300;
    // TLS to the server ([BANCO] SSL_CA, SSL_CERT, SSL_KEY): off when none is
    // set. When on, a connection that turns out unencrypted is refused.
    QString sslCa, sslCert, sslKey;
    bool cifrada() const { return !sslCa.isEmpty() || !sslCert.isEmpty(); }
};

} // namespace quarvo
