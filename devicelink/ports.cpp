#include <vantilink/accents.h>
#include <vantilink/ports.h>

#include "devicelink/platform/library_location.h"
#include "devicelink/protocol/accents.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSettings>
#include <QStandardPaths>

#include <map>
#include <mutex>

namespace vantilink {

QString nomePorta(int numero)
{
    return QStringLiteral("COM%1").arg(numero);
}

namespace {

QString comSeparador(const QString& pasta)
{
    return QDir::toNativeSeparators(QDir(pasta).absolutePath() + QLatin1Char('/'));
}

std::mutex guardaDaPasta;
QString pastaFixada;

} // namespace

QString arquivoDePortas(const QString& pastaPrograma)
{
    const QString nome = QStringLiteral("vantilink.ini");
    for (const QString& pasta : {pastaPrograma, pastaDaBiblioteca()}) {
        if (pasta.isEmpty())
            continue;
        const QString ini = QDir(pasta).filePath(nome);
        if (QFile::exists(ini))
            return ini;
    }
    return {};
}

QString caminhoPorta(int numero, const QString& pastaPrograma)
{
    const QString ini = arquivoDePortas(pastaPrograma);
    if (!ini.isEmpty()) {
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
    const QString ini = arquivoDePortas(pastaPrograma);
    if (!ini.isEmpty()) {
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

QString pastaPadraoDoPrograma(const QString& pastaDoExecutavel, const QString& subpasta)
{
    const QFileInfo executavel(pastaDoExecutavel);
    const QString caminho = QDir::cleanPath(executavel.absoluteFilePath());
    if (executavel.isWritable() && caminho != QLatin1String("/usr") && !caminho.startsWith(QLatin1String("/usr/")))
        return comSeparador(caminho);
    const QFileInfo sistema(QStringLiteral("/var/lib/quarvo"));
    const QString base = sistema.isDir() && sistema.isWritable()
                             ? sistema.absoluteFilePath()
                             : QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("quarvo"));
    const QString pasta = subpasta.isEmpty() ? base : QDir(base).filePath(subpasta);
    QDir().mkpath(pasta);
    return comSeparador(pasta);
}

QString pastaDoPrograma()
{
    {
        const std::lock_guard<std::mutex> trava(guardaDaPasta);
        if (!pastaFixada.isEmpty())
            return pastaFixada;
    }
    return pastaPadraoDoPrograma(QCoreApplication::applicationDirPath());
}

void definirPastaDoPrograma(const QString& pasta)
{
    const std::lock_guard<std::mutex> trava(guardaDaPasta);
    pastaFixada = pasta.isEmpty() ? QString() : comSeparador(pasta);
}

} // namespace vantilink
