#include <vantilink/ports.h>

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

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

QString pastaDoPrograma()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

} // namespace vantilink
