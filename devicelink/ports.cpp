#include <vantilink/accents.h>
#include <vantilink/ports.h>

#include "devicelink/protocol/accents.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSettings>

#include <map>

namespace vantilink {

QString nomePorta(int numero)
{
    return QStringLiteral("COM%1").arg(numero);
}

QString caminhoPorta(int numero, const QString& pastaPrograma)
{
    const QString ini = QDir(pastaPrograma).filePath(QStringLiteral("vantilink.ini"));
    if (QFile::exists(ini)) {
        QSettings mapa(ini, QSettings::IniFormat);
        const QString caminho = mapa.value(QStringLiteral("PORTAS/") + nomePorta(numero)).toString().trimmed();
        if (!caminho.isEmpty())
            return caminho;
    }
    return QStringLiteral("/dev/ttyS%1").arg(numero - 1);
}

int numeroDaPorta(const QString& nome)
{
    static const QRegularExpression com(QStringLiteral("^COM([0-9]{1,6})$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(nome.trimmed());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QStringList listaDePortas(const QString& pastaPrograma)
{
    std::map<int, QString> portas;
    const QString ini = QDir(pastaPrograma).filePath(QStringLiteral("vantilink.ini"));
    if (QFile::exists(ini)) {
        QSettings mapa(ini, QSettings::IniFormat);
        mapa.beginGroup(QStringLiteral("PORTAS"));
        for (const QString& chave : mapa.childKeys())
            if (const int n = numeroDaPorta(chave); n > 0)
                portas.emplace(n, nomePorta(n));
    }
    static const QRegularExpression ttyS(QStringLiteral("^ttyS([0-9]{1,5})$"));
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QRegularExpressionMatch m = ttyS.match(info.portName());
        if (m.hasMatch())
            portas.emplace(m.captured(1).toInt() + 1, nomePorta(m.captured(1).toInt() + 1));
    }
    QStringList nomes;
    for (const auto& [numero, nome] : portas)
        nomes.append(nome);
    return nomes;
}

QString semAcentos(const QString& texto)
{
    return removerAcentos(texto);
}

QString pastaDoPrograma()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

} // namespace vantilink
