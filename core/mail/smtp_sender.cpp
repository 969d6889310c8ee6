/*
 * Checks e-mail addresses and sends one message over SMTP with libcurl. EnviarEmail validates the
 * message before it connects, then builds the server URL, recipient list, headers and MIME parts,
 * and blocks in curl_easy_perform until the transfer ends. Problems found on the way are thrown as
 * Erro. curl keeps only pointers to the lists, the MIME tree and the error buffer, so these are
 * locals that outlive the transfer.
 */
#include "core/mail/smtp_sender.h"

#include "core/base/errors.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace quarvo {

namespace {

bool temQuebraDeLinha(const QString& texto)
{
    return texto.contains(QLatin1Char('\r')) || texto.contains(QLatin1Char('\n'));
}

// A line break in a header value would start another header line, so the text is refused.
void exigirUmaLinha(const QString& texto, const QString& oQue)
{
    if (temQuebraDeLinha(texto))
        throw Erro(QStringLiteral("%1 não pode ter quebras de linha.").arg(oQue));
}

// RFC 2047 encoded words for a header text that is not plain ASCII, cut on
// character boundaries so that each word stays short.
QByteArray textoDeCabecalho(const QString& texto)
{
    bool ascii = true;
    // Control characters such as a tab also count as not plain and lead to the encoded form.
    for (const QChar c : texto)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (ascii)
        return texto.toLatin1();
    QByteArrayList palavras;
    QByteArray atual;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        // A character outside the basic plane takes two QChars, which must be converted together:
        // half a pair has no UTF-8 form.
        const qsizetype n = texto[i].isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
        const QByteArray caractere = texto.mid(i, n).toUtf8();
        i += n - 1;
        // 45 bytes become 60 Base64 characters, 72 with the 12 of the wrapping, within the 75 that
        // RFC 2047 allows. Of 23 two-byte letters, 22 fill a word with 44 bytes and the last opens
        // another.
        if (atual.size() + caractere.size() > 45) {
            palavras << "=?UTF-8?B?" + atual.toBase64() + "?=";
            atual.clear();
        }
        atual += caractere;
    }
    if (!atual.isEmpty())
        palavras << "=?UTF-8?B?" + atual.toBase64() + "?=";
    // A line break followed by a space continues the header; readers drop that gap between encoded
    // words, so the text joins up again.
    return palavras.join("\r\n ");
}

struct LiberaCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_mime* m) const { curl_mime_free(m); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

using ListaCurl = std::unique_ptr<curl_slist, LiberaCurl>;

ListaCurl listaCurl(const QByteArrayList& linhas)
{
    ListaCurl lista;
    for (const QByteArray& linha : linhas) {
        curl_slist* nova = curl_slist_append(lista.get(), linha.constData());
        if (!nova)
            throw Erro(QStringLiteral("Sem memória para montar o email."));
        // curl_slist_append returns the head, which stays the same once the list has an entry.
        // Without the release, reset would free the very list it is given.
        lista.release();
        lista.reset(nova);
    }
    return lista;
}

QString urlDoServidor(const QString& servidor)
{
    const QString s = servidor.trimmed();
    if (s.isEmpty())
        throw Erro(QStringLiteral("O servidor de email (SMTP) não foi configurado."));
    const qsizetype doisPontos = s.lastIndexOf(QLatin1Char(':'));
    bool numero = false;
    if (doisPontos > 0)
        s.mid(doisPontos + 1).toInt(&numero);
    return QStringLiteral("smtp://") + (numero ? s : s + QStringLiteral(":25"));
}

int informarProgresso(void* dados, curl_off_t, curl_off_t, curl_off_t total, curl_off_t enviados)
{
    (*static_cast<const std::function<void(qint64, qint64)>*>(dados))(qint64(enviados), qint64(total));
    // Any other value would make curl abort the transfer.
    return 0;
}

} // namespace

bool enderecoValido(const QString& endereco)
{
    // The domain needs no dot, so a bare office host name passes, but it must begin and end with a
    // letter or digit.
    static const QRegularExpression formato(QStringLiteral(R"(^[^@\s<>(),;:"\[\]\\]+@[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?$)"));
    return formato.match(endereco).hasMatch();
}

void exigirRemetenteValido(const QString& endereco)
{
    if (!enderecoValido(endereco.trimmed()))
        throw Erro(QStringLiteral("Endereço de email do remetente inválido: %1").arg(endereco));
}

QStringList separarDestinatarios(const QString& texto)
{
    // A semicolon does not separate: two addresses joined by one stay a single piece, which
    // enderecoValido refuses.
    static const QRegularExpression separadores(QStringLiteral("[,\\r\\n]"));
    QStringList enderecos;
    for (const QString& parte : texto.split(separadores)) {
        const QString endereco = parte.trimmed();
        // Blank lines and a trailing comma are harmless.
        if (endereco.isEmpty())
            continue;
        if (!enderecoValido(endereco))
            throw Erro(QStringLiteral("Endereço de email inválido: %1").arg(endereco));
        enderecos << endereco;
    }
    if (enderecos.isEmpty())
        throw Erro(QStringLiteral("Informe ao menos um destinatário."));
    return enderecos;
}

void EnviarEmail(const MensagemEmail& m)
{
    static std::once_flag iniciada;
    // Sends starting at once in several threads wait here until the library is initialised.
    std::call_once(iniciada, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    const QStringList destinatarios = separarDestinatarios(m.destinatarios);
    exigirUmaLinha(m.assunto, QStringLiteral("O assunto"));
    exigirUmaLinha(m.nomeRemetente, QStringLiteral("O nome do remetente"));
    exigirRemetenteValido(m.emailRemetente);
    for (const QString& anexo : m.anexos)
        if (!QFileInfo(anexo).isFile())
            throw Erro(QStringLiteral("Anexo não encontrado: %1").arg(anexo));

    std::unique_ptr<CURL, LiberaCurl> curl(curl_easy_init());
    if (!curl)
        throw Erro(QStringLiteral("Não foi possível iniciar o envio de email."));
    CURL* c = curl.get();
    char erro[CURL_ERROR_SIZE] = {};
    const QByteArray url = urlDoServidor(m.servidor).toUtf8();
    const QByteArray remetente = m.emailRemetente.trimmed().toUtf8();
    const QByteArray usuario = m.usuario.toUtf8();
    const QByteArray senha = m.senha.toUtf8();
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Without a login nothing secret goes out, so a server without STARTTLS
    // still gets the message.
    const bool exigirTls = m.autenticar && !m.permitirSemTls;
    // CURLUSESSL_TRY goes on in clear when the server has no STARTTLS; CURLUSESSL_ALL stops before
    // the login is sent.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(exigirTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, m.verificarCertificado ? 1L : 0L);
    // The value 2 requires the certificate to match the host name.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, m.verificarCertificado ? 2L : 0L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(m.tempoLimite));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(m.tempoLimite));
    // There is no limit on the total time, so a large attachment may take long; the send ends when
    // it stays below 1 byte per second for tempoLimite seconds.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(m.tempoLimite));
    // Keeps curl from using signals for its timeouts, which does not suit a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    if (m.autenticar) {
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
        curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, remetente.constData());

    QByteArrayList enderecos;
    for (const QString& d : destinatarios)
        enderecos << d.toUtf8();
    const ListaCurl rcpt = listaCurl(enderecos);
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());

    const QByteArray dominio = remetente.mid(remetente.indexOf('@') + 1);
    const ListaCurl cabecalhos = listaCurl({
        "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1(),
        "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" + dominio + ">",
        "From: " + (m.nomeRemetente.isEmpty() ? remetente : textoDeCabecalho(m.nomeRemetente) + " <" + remetente + ">"),
        "To: " + destinatarios.join(QStringLiteral(", ")).toUtf8(),
        "Subject: " + textoDeCabecalho(m.assunto),
    });
    // Despite the option's name, curl also puts these headers at the top of a MIME message sent by
    // SMTP.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.get());

    std::unique_ptr<curl_mime, LiberaCurl> mime(curl_mime_init(c));
    curl_mimepart* corpo = curl_mime_addpart(mime.get());
    const QByteArray texto = m.corpo.join(QStringLiteral("\r\n")).toUtf8();
    curl_mime_data(corpo, texto.constData(), size_t(texto.size()));
    curl_mime_type(corpo, "text/plain; charset=UTF-8");
    // Keeps accented text and long lines within what a 7-bit mail server accepts.
    curl_mime_encoder(corpo, "quoted-printable");
    for (const QString& anexo : m.anexos) {
        curl_mimepart* parte = curl_mime_addpart(mime.get());
        const QByteArray caminho = QFile::encodeName(anexo);
        // The content is read during the transfer, so the attachment has to stay in place until
        // then.
        curl_mime_filedata(parte, caminho.constData());
        curl_mime_filename(parte, QFileInfo(anexo).fileName().toUtf8().constData());
        curl_mime_type(parte, anexo.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? "application/pdf" : "application/octet-stream");
        curl_mime_encoder(parte, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    if (m.progresso) {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &informarProgresso);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &m.progresso);
        // Progress is off by default in curl, and without this the callback is never called.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode resultado = curl_easy_perform(c);
    // curl says the same when the server offers STARTTLS and then refuses it.
    if (resultado == CURLE_USE_SSL_FAILED)
        throw Erro(QStringLiteral("O servidor de email %1 não oferece conexão segura (STARTTLS): o usuário e a senha não "
                                  "foram enviados. Se esse servidor só aceita conexão sem criptografia, marque "
                                  "\"Permitir autenticação sem criptografia\" (PERMITIRSEMTLS) na configuração de email.")
                       .arg(m.servidor.trimmed()));
    // The buffer holds the detailed reason, but may be empty; the general text for the code then
    // stands in.
    if (resultado != CURLE_OK)
        throw Erro(QString::fromUtf8(erro[0] ? erro : curl_easy_strerror(resultado)));
}

} // namespace quarvo
