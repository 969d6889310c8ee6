/*
 * Polls a 1-Wire server in a thread and turns the ROM addresses it finds into key identifiers. The
 * loop in run lists the bus, reads the address of each family 01 device and passes it through
 * identificadorDoEndereco, which accepts it only when length, family and CRC agree. The client
 * library's session is global, so a mutex is held for the whole of run, and OW_finish is called
 * only if OW_init succeeded.
 */
#include "core/terminal/ibutton.h"

#include <owcapi.h>
#include <sys/types.h>

#include <QMutex>
#include <QMutexLocker>
#include <QTcpSocket>

#include <cstdlib>

namespace quarvo {

using namespace Qt::StringLiterals;

// Works bit by bit from the least significant end, with 0x8C as the reflected polynomial. The
// single byte 0x01, for example, gives 0x5E.
quint8 crc8Dallas(const QByteArray& bytes)
{
    quint8 crc = 0;
    for (char c : bytes) {
        quint8 byte = static_cast<quint8>(c);
        for (int bit = 0; bit < 8; ++bit) {
            const bool misturar = (crc ^ byte) & 0x01;
            crc >>= 1;
            if (misturar)
                crc ^= 0x8C;
            byte >>= 1;
        }
    }
    return crc;
}

// The size test comes first because the later ones index bytes 0 and 7. The CRC covers the first
// seven bytes and is compared with the eighth.
bool romDeIButton(const QByteArray& rom)
{
    return rom.size() == 8 && static_cast<quint8>(rom[0]) == 0x01 && crc8Dallas(rom.left(7)) == static_cast<quint8>(rom[7]);
}

// Needs at least seven bytes and does not check them; identificadorDoEndereco validates first.
// Bytes 6 down to 1 are written, so the bus order 01 5A 4B 3C 2D 1E 0F becomes "0F1E2D3C4B5A", and
// mid(7, 5) takes "C4B5A".
IdentificadorIButton identificadorDaRom(const QByteArray& rom)
{
    QString completo;
    for (int i = 6; i >= 1; --i)
        completo += u"%1"_s.arg(static_cast<quint8>(rom[i]), 2, 16, QLatin1Char('0')).toUpper();
    return IdentificadorIButton{completo, completo.mid(7, 5)};
}

std::optional<IdentificadorIButton> identificadorDoEndereco(const QString& endereco)
{
    const QString hex = endereco.trimmed();
    if (hex.size() != 16)
        return std::nullopt;
    // fromHex skips characters that are not hexadecimal, so a malformed address yields fewer than
    // 8 bytes and fails the size test in romDeIButton.
    const QByteArray rom = QByteArray::fromHex(hex.toLatin1());
    if (!romDeIButton(rom))
        return std::nullopt;
    return identificadorDaRom(rom);
}

namespace {

// The 1-Wire client library keeps one global session.
QMutex& sessaoDoCliente()
{
    static QMutex mutex;
    return mutex;
}

// OW_get allocates the buffer and the caller must free it, hence the copy into a QString before
// free. A failure gives an empty string, which run treats as no devices or no valid address.
QString lerOw(const QString& caminho)
{
    char* texto = nullptr;
    size_t tamanho = 0;
    const QByteArray c = caminho.toLatin1();
    if (OW_get(c.constData(), &texto, &tamanho) < 0 || !texto)
        return {};
    const QString valor = QString::fromLatin1(texto, qsizetype(tamanho));
    std::free(texto);
    return valor;
}

// The client waits seconds for a server that is not there: a quick knock
// on its port first keeps the reader's turns short.
bool servidorResponde(const QString& servidor)
{
    // Without a colon the whole text is the host and the port is 4304, owserver's default.
    const qsizetype doisPontos = servidor.lastIndexOf(u':');
    const QString host = doisPontos > 0 ? servidor.left(doisPontos) : servidor;
    const int porta = doisPontos > 0 ? servidor.mid(doisPontos + 1).toInt() : 4304;
    QTcpSocket socket;
    socket.connectToHost(host, quint16(porta));
    return socket.waitForConnected(300);
}

} // namespace

QString mensagemSemServidorOw(const QString& servidor)
{
    return u"O leitor não responde: nenhum owserver em %1. Inicie-o com \"sudo systemctl start owserver\" "
           u"(pacote owserver, com o leitor configurado em /etc/owfs.conf) ou corrija o endereço do leitor em Opções."_s.arg(servidor);
}

LeitorIButton::LeitorIButton(QString servidor, QObject* pai) : QThread(pai), servidor_(std::move(servidor)) {}

LeitorIButton::~LeitorIButton()
{
    // Destroying a QThread that still runs is fatal, so the flag is set and the thread is waited
    // for.
    parar_ = true;
    wait();
}

void LeitorIButton::run()
{
    QMutexLocker trava(&sessaoDoCliente());
    bool iniciado = false;
    bool avisado = false;
    QString ultimo;
    while (!parar_) {
        if (!iniciado) {
            iniciado = servidorResponde(servidor_) && OW_init(servidor_.toLatin1().constData()) >= 0;
            if (!iniciado && !avisado)
                Q_EMIT semServidor(mensagemSemServidorOw(servidor_));
            // Remembers that the failure was announced, so later failed attempts stay silent.
            avisado = !iniciado;
        }
        for (const QString& entrada : iniciado ? lerOw(u"/"_s).split(u","_s, Qt::SkipEmptyParts) : QStringList()) {
            if (parar_ || !entrada.startsWith(u"01."_s))
                continue;
            const QString dispositivo = entrada.endsWith(u"/"_s) ? entrada.chopped(1) : entrada;
            const auto id = identificadorDoEndereco(lerOw(u"/"_s + dispositivo + u"/address"_s));
            // A key resting on the reader is signalled once, not at each turn; it is signalled
            // again only after a different key has been read.
            if (id && id->completo != ultimo) {
                ultimo = id->completo;
                Q_EMIT lido(id->completo, id->curto);
            }
            // One valid key ends the turn. An address that fails validation does not, and the next
            // entry is tried.
            if (id)
                break;
        }
        // The 100 ms pause is cut into ten slices so that parar takes effect within about one
        // slice.
        for (int i = 0; i < 10 && !parar_; ++i)
            msleep(10);
    }
    if (iniciado)
        OW_finish();
}

} // namespace quarvo
