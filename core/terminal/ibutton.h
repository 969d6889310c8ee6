#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>
#include <optional>

namespace quarvo {

// A key's identifier: the 48-bit serial as twelve upper-case hexadecimal
// digits, most significant byte first, and the part the terminal reports.
struct IdentificadorIButton {
    QString completo; // "0F1E2D3C4B5A"
    QString curto; // characters 8 to 12: "C4B5A"
};

// The Dallas/Maxim CRC-8 of 1-Wire ROMs.
quint8 crc8Dallas(const QByteArray& bytes);

// The identifier in an 8-byte ROM in bus order (family, serial least
// significant first, CRC).
IdentificadorIButton identificadorDaRom(const QByteArray& rom);
// Whether a ROM is an iButton's (family 01) read whole (its CRC is right).
bool romDeIButton(const QByteArray& rom);
// The identifier from OWFS's 16 hexadecimal digits of "address", only for a
// ROM of an iButton read whole.
std::optional<IdentificadorIButton> identificadorDoEndereco(const QString& endereco);

// What the user is told when owserver does not answer at the address.
QString mensagemSemServidorOw(const QString& servidor);

// Reads keys from an owserver every 100 ms in a thread of its own (the
// 1-Wire client may wait seconds for an absent server), one request at a
// time, and reports each valid key it finds. Only one reader talks to the
// 1-Wire client at a time: a new one waits for the last to finish.
class LeitorIButton : public QThread {
    Q_OBJECT
public:
    explicit LeitorIButton(QString servidor, QObject* pai = nullptr);
    ~LeitorIButton() override;

    // Asks the thread to end at its next turn; it does not wait.
    void parar() { parar_ = true; }

Q_SIGNALS:
    void lido(const QString& completo, const QString& curto);
    // No owserver answers at the address: what to do about it. Said once;
    // the reader keeps knocking and reads keys when the server comes up.
    void semServidor(const QString& mensagem);

protected:
    void run() override;

private:
    QString servidor_;
    std::atomic<bool> parar_{false};
};

} // namespace quarvo
