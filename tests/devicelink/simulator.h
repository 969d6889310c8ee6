#pragma once

// Runs vantilo-sim on a pseudo-terminal for one test and maps a port number
// to it in the vantilink.ini of the test program's folder.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStringList>

#include <gtest/gtest.h>

class Simulador {
public:
    explicit Simulador(const QStringList& argumentos)
    {
        processo_.setProgram(QStringLiteral(VANTILO_SIM));
        processo_.setArguments(argumentos);
        processo_.setProcessChannelMode(QProcess::SeparateChannels);
        processo_.start();
        if (!processo_.waitForStarted(5000))
            ADD_FAILURE() << "vantilo-sim did not start";
        while (processo_.waitForReadyRead(5000)) {
            saida_ += QString::fromUtf8(processo_.readAll());
            if (saida_.contains(QLatin1Char('\n')))
                break;
        }
        const QString primeira = saida_.section(QLatin1Char('\n'), 0, 0);
        if (!primeira.startsWith(QStringLiteral("PORTA ")))
            ADD_FAILURE() << "unexpected first line: " << primeira.toStdString();
        dispositivo_ = primeira.mid(6).trimmed();
    }

    ~Simulador()
    {
        processo_.terminate();
        processo_.waitForFinished(5000);
    }

    QString dispositivo() const { return dispositivo_; }

    // Everything the simulator reported so far (one event per line).
    QStringList eventos()
    {
        processo_.waitForReadyRead(300);
        saida_ += QString::fromUtf8(processo_.readAll());
        return saida_.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QProcess processo_;
    QString saida_;
    QString dispositivo_;
};

inline QString pastaDoTeste()
{
    return QCoreApplication::applicationDirPath();
}

// Points COM<numero> at a device path in the test program's vantilink.ini.
inline void mapearPorta(int numero, const QString& caminho)
{
    QSettings ini(QDir(pastaDoTeste()).filePath(QStringLiteral("vantilink.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("PORTAS/COM%1").arg(numero), caminho);
    ini.sync();
}

inline QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}
