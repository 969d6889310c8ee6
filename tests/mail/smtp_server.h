/*
 * Runs the Python SMTP server as a child process on a free loopback port and reads back, from
 * files in a temporary folder, what that server received. The constructor waits for the child's
 * PRONTO line, or records a test failure, so a client can connect as soon as the object exists.
 * The accessors cache nothing: each looks in the folder at the moment of the call, so they are
 * meant to be called after the send has returned. Destroying the object ends the process and then
 * removes the folder.
 */
#pragma once

// The loopback SMTP server of the tests (servidor_smtp.py) and what it kept.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A port nobody listens on now.
inline quint16 portaLivre()
{
    // Port 0 lets the system pick a free port; the probe socket closes on return, leaving the
    // number for the child to bind.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

class ServidorSmtp {
public:
    struct Opcoes {
        QString usuario; // empty: no login required
        QString senha;
        QStringList recusar;
        bool starttls = false; // offered with a self-signed certificate
    };

    // Not a default argument: the options' member initializers are not known
    // yet at that point of the class.
    ServidorSmtp() : ServidorSmtp(Opcoes{}) {}
    explicit ServidorSmtp(const Opcoes& opcoes) : porta_(portaLivre())
    {
        QStringList argumentos = {QStringLiteral(SERVIDOR_SMTP), QStringLiteral("--porta"), QString::number(porta_), QStringLiteral("--pasta"),
                                  pasta_.path()};
        if (!opcoes.usuario.isEmpty())
            argumentos << QStringLiteral("--usuario") << opcoes.usuario << QStringLiteral("--senha") << opcoes.senha;
        for (const QString& r : opcoes.recusar)
            argumentos << QStringLiteral("--recusar") << r;
        if (opcoes.starttls)
            argumentos << QStringLiteral("--starttls");
        processo_.start(QStringLiteral("/usr/bin/python3"), argumentos);
        // A constructor cannot use ASSERT, so a failed start is recorded and the test body still
        // runs.
        if (!processo_.waitForReadyRead(15000) || !processo_.readAllStandardOutput().contains("PRONTO"))
            ADD_FAILURE() << "the SMTP server did not start: " << processo_.readAllStandardError().toStdString();
    }
    ~ServidorSmtp()
    {
        processo_.closeWriteChannel();
        if (!processo_.waitForFinished(5000))
            processo_.kill();
    }

    QString endereco() const { return QStringLiteral("127.0.0.1:%1").arg(porta_); }
    QString pasta() const { return pasta_.path(); }

    // Attachments are saved as mensagem-1.relatorio.pdf and the like, so the .json pattern counts
    // each message once.
    int mensagens() const { return int(QDir(pasta_.path()).entryList({QStringLiteral("mensagem-*.json")}).size()); }
    QJsonObject mensagem(int n) const
    {
        QFile f(QDir(pasta_.path()).filePath(QStringLiteral("mensagem-%1.json").arg(n)));
        f.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    QByteArray anexo(int n, const QString& nome) const
    {
        QFile f(QDir(pasta_.path()).filePath(QStringLiteral("mensagem-%1.%2").arg(n).arg(nome)));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QStringList logins() const
    {
        QFile f(QDir(pasta_.path()).filePath(QStringLiteral("logins.txt")));
        // A missing file means no login was recorded, which the tests check as an empty list.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Everything the clients sent, as the server read it (after TLS).
    QByteArray recebido() const
    {
        QFile f(QDir(pasta_.path()).filePath(QStringLiteral("recebido.txt")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private:
    // Declared before the process so that it is destroyed after it: the folder outlives the server
    // that writes there.
    QTemporaryDir pasta_;
    quint16 porta_;
    QProcess processo_;
};

inline QStringList textos(const QJsonValue& lista)
{
    QStringList t;
    for (const QJsonValue& v : lista.toArray())
        t << v.toString();
    return t;
}
