#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace quarvo {

// One message for the SMTP server (port 25 unless the server text ends in
// ":port"). STARTTLS is used when the server offers it; with authentication
// on, a server that does not offer it gets neither the user nor the password.
struct MensagemEmail {
    QString servidor;
    QString usuario;
    QString senha;
    bool autenticar = false; // LOGIN when on; no login at all when off
    bool verificarCertificado = true;
    // Credentials in clear, to a server without STARTTLS, only when the site
    // says so (PERMITIRSEMTLS).
    bool permitirSemTls = false;
    QString nomeRemetente;
    QString emailRemetente;
    QString destinatarios; // separated by commas or line breaks
    QString assunto;
    QStringList corpo;
    QStringList anexos; // paths; each attached under its own file name
    int tempoLimite = 30; // seconds to connect, and without an answer or progress
    // Called now and then from the sending thread with the bytes uploaded so
    // far and the whole upload's size (0 while it is not known).
    std::function<void(qint64 enviados, qint64 total)> progresso;
};

// Whether the text is one address (local part, "@", a host name).
bool enderecoValido(const QString& endereco);
// Throws Erro naming the sender's address when it is not one.
void exigirRemetenteValido(const QString& endereco);

// The addresses of a recipients text, trimmed; throws Erro naming the first
// address that is not one (a line break can never reach a header).
QStringList separarDestinatarios(const QString& texto);

// Sends the message on the calling thread. Throws Erro with the reason (the
// server's or the library's, or that the server offers no STARTTLS for the
// login, naming the setting that allows it) when it was not sent.
void EnviarEmail(const MensagemEmail& mensagem);

} // namespace quarvo
