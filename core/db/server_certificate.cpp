#include "core/db/server_certificate.h"

#include "core/db/mariadb_handle.h"

#include <mysql.h>
// The TLS session of a connection sits in the client library's transport
// structures, which Qt's driver does not expose: their declarations ship
// with the library's headers and need HAVE_TLS to carry the real type.
#define HAVE_TLS
#include <ma_pvio.h>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace quarvo {

std::optional<bool> certificadoNomeiaOServidor(const QSqlDatabase& banco, const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    MYSQL* mysql = manipuladorMariaDb(banco);
    if (!mysql || !mysql->net.pvio || !mysql->net.pvio->ctls || !mysql->net.pvio->ctls->ssl)
        return std::nullopt;
    const SSL* ssl = static_cast<const SSL*>(mysql->net.pvio->ctls->ssl);
    X509* certificado = SSL_get0_peer_certificate(ssl);
    if (!certificado)
        return false;
    const QByteArray nome = host.trimmed().toUtf8();
    // -2: not an IP address, so a DNS name.
    const int comoEndereco = X509_check_ip_asc(certificado, nome.constData(), 0);
    if (comoEndereco != -2)
        return comoEndereco == 1;
    return X509_check_host(certificado, nome.constData(), size_t(nome.size()), 0, nullptr) == 1;
}

} // namespace quarvo
