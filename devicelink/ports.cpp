/*
 * Translates between COM numbers and Linux device paths, and picks the program's folder. Entries
 * under [PORTAS] in vantilink.ini take precedence over the built-in ttyS rule. listaDePortas
 * collects the ttyS numbers, has mapearAdaptadores write numbers for new USB adapters into the
 * ini, then reads the ini back, so caminhoPorta can later resolve what was listed. The program
 * folder is the one set through definirPastaDoPrograma or, without one, a folder worked out from
 * the executable's location.
 */
#include <vantilink/accents.h>
#include <vantilink/ports.h>

#include "devicelink/platform/library_location.h"
#include "devicelink/protocol/accents.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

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

// Guards pastaFixada, which is read and replaced by separate calls.
std::mutex guardaDaPasta;
QString pastaFixada;

} // namespace

QString arquivoDePortas(const QString& pastaPrograma)
{
    const QString nome = QStringLiteral("vantilink.ini");
    // The program folder wins over the library's. Empty names are skipped because QDir would take
    // them for the current directory.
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
    // Without an entry the number maps straight to a ttyS device, which counts from 0: COM1 is
    // /dev/ttyS0.
    return QStringLiteral("/dev/ttyS%1").arg(numero - 1);
}

int numeroDaPorta(const QString& nome)
{
    // At most six digits, so toInt cannot overflow. The result 0 means "not a port name".
    static const QRegularExpression com(QStringLiteral("^COM([0-9]{1,6})$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(nome.trimmed());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

namespace {

// A USB serial adapter: the device the kernel named (its real path) and the
// name to keep in vantilink.ini, its serial/by-id link when it has one.
struct AdaptadorUsb {
    QString dispositivo;
    QString nome;
};

QList<AdaptadorUsb> adaptadoresUsb(const QString& pastaDispositivos)
{
    const QDir dev(pastaDispositivos);
    // Maps each real device path to its by-id link. When several links lead to one device, the
    // first by name is kept, so the choice stays the same between runs.
    QHash<QString, QString> estaveis;
    const QDir porId(dev.filePath(QStringLiteral("serial/by-id")));
    for (const QFileInfo& ligacao : porId.entryInfoList(QDir::Files | QDir::System, QDir::Name))
        if (ligacao.isSymLink() && !estaveis.contains(ligacao.canonicalFilePath()))
            estaveis.insert(ligacao.canonicalFilePath(), ligacao.absoluteFilePath());
    QList<AdaptadorUsb> adaptadores;
    const QStringList nomes{QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")};
    for (const QFileInfo& tty : dev.entryInfoList(nomes, QDir::Files | QDir::System, QDir::Name)) {
        const QString real = tty.canonicalFilePath();
        // Without a by-id link the adapter is known by its tty path, such as /dev/ttyUSB0.
        adaptadores.append({real, estaveis.value(real, tty.absoluteFilePath())});
    }
    return adaptadores;
}

std::map<int, QString> portasDoArquivo(const QString& ini)
{
    std::map<int, QString> portas;
    if (ini.isEmpty())
        return portas;
    QSettings mapa(ini, QSettings::IniFormat);
    mapa.beginGroup(QStringLiteral("PORTAS"));
    for (const QString& chave : mapa.childKeys())
        if (const int n = numeroDaPorta(chave); n > 0)
            portas.emplace(n, mapa.value(chave).toString().trimmed());
    return portas;
}

bool jaMapeado(const AdaptadorUsb& adaptador, const std::map<int, QString>& portas)
{
    // Comparing resolved paths as well means that an entry written as /dev/ttyUSB0 also covers the
    // adapter whose by-id link leads there.
    for (const auto& [numero, caminho] : portas)
        if (caminho == adaptador.nome || QFileInfo(caminho).canonicalFilePath() == adaptador.dispositivo)
            return true;
    return false;
}

bool podeGravar(const QString& ini)
{
    const QFileInfo arquivo(ini);
    // The folder must be writable even when the file exists, since the lock file is created beside
    // it.
    return QFileInfo(arquivo.absolutePath()).isWritable() && (!arquivo.exists() || arquivo.isWritable());
}

// Gives each adapter not yet in [PORTAS] the lowest number that is neither
// there nor a serial device's. The decision and the write happen under one
// lock, so two programs listing at once never hand out one number twice.
void mapearAdaptadores(const QString& pastaPrograma, const QList<AdaptadorUsb>& adaptadores, const std::set<int>& seriais)
{
    const QString emUso = arquivoDePortas(pastaPrograma);
    const auto faltaAlgum = [&](const std::map<int, QString>& portas) {
        return std::any_of(adaptadores.begin(), adaptadores.end(), [&](const AdaptadorUsb& a) { return !jaMapeado(a, portas); });
    };
    // A first look without the lock: when every adapter has its entry, nothing is written and no
    // lock is taken.
    if (!faltaAlgum(portasDoArquivo(emUso)))
        return;
    // The ini in use is extended if it can be written; otherwise a new one goes into the program
    // folder. A read-only ini beside the library is thus left alone.
    const QString destino = !emUso.isEmpty() && podeGravar(emUso) ? emUso
        : pastaPrograma.isEmpty()                                 ? QString()
                                                                  : QDir(pastaPrograma).filePath(QStringLiteral("vantilink.ini"));
    if (destino.isEmpty() || !podeGravar(destino))
        return;
    QLockFile trava(destino + QStringLiteral(".portas"));
    // After five seconds without the lock the adapters stay unmapped in this call; the listing
    // itself still goes on.
    if (!trava.tryLock(5000))
        return;
    // arquivoDePortas looks in the program folder first, so the new file will hide the old one.
    // Copying keeps the existing entries in force.
    if (destino != emUso && !emUso.isEmpty() && !QFile::exists(destino))
        QFile::copy(emUso, destino);
    // Read again under the lock, because another program may have added entries since the first
    // look.
    std::map<int, QString> portas = portasDoArquivo(destino);
    QSettings mapa(destino, QSettings::IniFormat);
    int livre = 1;
    for (const AdaptadorUsb& adaptador : adaptadores) {
        if (jaMapeado(adaptador, portas))
            continue;
        // With 1 and 3 taken, the first new adapter gets COM2 and the next COM4. Each number given
        // out enters portas, so the loop passes over it next time.
        while (portas.count(livre) || seriais.count(livre))
            ++livre;
        portas.emplace(livre, adaptador.nome);
        mapa.setValue(QStringLiteral("PORTAS/") + nomePorta(livre), adaptador.nome);
    }
    mapa.sync();
}

} // namespace

QStringList listaDePortas(const QString& pastaPrograma, const QString& pastaDispositivos)
{
    static const QRegularExpression ttyS(QStringLiteral("^ttyS([0-9]{1,5})$"));
    std::set<int> seriais;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        if (const QRegularExpressionMatch m = ttyS.match(info.portName()); m.hasMatch())
            seriais.insert(m.captured(1).toInt() + 1);
    // Mapping comes before the ini is read below, so that a newly plugged adapter is already in
    // this list.
    if (const QList<AdaptadorUsb> adaptadores = adaptadoresUsb(pastaDispositivos); !adaptadores.isEmpty())
        mapearAdaptadores(pastaPrograma, adaptadores, seriais);

    // The set removes numbers found both as a device and in the ini, and sorts by value: COM2
    // comes before COM10.
    std::set<int> numeros = seriais;
    for (const auto& [numero, caminho] : portasDoArquivo(arquivoDePortas(pastaPrograma)))
        numeros.insert(numero);
    QStringList nomes;
    for (int numero : numeros)
        nomes.append(nomePorta(numero));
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
    // Folders under /usr are refused even when writable, as they are for an administrator.
    if (executavel.isWritable() && caminho != QLatin1String("/usr") && !caminho.startsWith(QLatin1String("/usr/")))
        return comSeparador(caminho);
    const QFileInfo sistema(QStringLiteral("/var/lib/quarvo"));
    // The shared system folder is used only if it already exists and can be written; otherwise the
    // user's own data folder serves.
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
    // An empty name removes the fixed folder, and pastaDoPrograma goes back to the default.
    pastaFixada = pasta.isEmpty() ? QString() : comSeparador(pasta);
}

} // namespace vantilink
