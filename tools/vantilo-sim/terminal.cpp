/*
 * Plays the terminal as a state machine fed one byte at a time, so frames may arrive split or
 * joined. receber passes each byte to tratarByte, which gathers them in buffer_ and, by fase_,
 * waits for a wake-up, a three-letter command, a verdict or a command's data. The other tratar
 * methods add the event lines and return the answer, empty when there is none. Once a command
 * other than "QTV" is done, the machine is back in Dormindo, where only "QTV" and "PRG" are
 * recognised.
 */
#include "tools/vantilo-sim/terminal.h"

#include <QFile>

#include <bit>

namespace {

int deBcd(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return (b >> 4) * 10 + (b & 0x0F);
}

const QByteArray Confirmacao(1, char(0xAA));

} // namespace

TerminalSimulado::TerminalSimulado(MemoriaTerminal memoria, Opcoes opcoes) : memoria_(std::move(memoria)), opcoes_(opcoes) {}

QByteArray TerminalSimulado::receber(const QByteArray& bytes, QStringList& eventos)
{
    QByteArray resposta;
    for (char c : bytes)
        resposta += tratarByte(c, eventos);
    // A silent terminal still changes state and reports events; only the answer is dropped.
    return opcoes_.silencioso ? QByteArray() : resposta;
}

QByteArray TerminalSimulado::tratarByte(char c, QStringList& eventos)
{
    buffer_.append(c);
    switch (fase_) {
    case Fase::Dormindo:
        // Only the end of the buffer is compared, so stray bytes before the wake-up are ignored:
        // "xxQTV" wakes it too.
        if (buffer_.endsWith("QTV")) {
            buffer_.clear();
            fase_ = Fase::Acordado;
            eventos << QStringLiteral("QTV");
            return "OK";
        }
        if (buffer_.endsWith("PRG")) {
            buffer_.clear();
            fase_ = Fase::Configuracao;
            return {};
        }
        if (buffer_.size() > 3)
            buffer_.remove(0, buffer_.size() - 3);
        return {};
    case Fase::Acordado:
        return buffer_.size() == 3 ? tratarComando(eventos) : QByteArray();
    case Fase::AguardandoVeredito: {
        const auto veredito = static_cast<unsigned char>(c);
        eventos << QStringLiteral("VEREDITO %1").arg(veredito, 2, 16, QLatin1Char('0')).toUpper();
        buffer_.clear();
        fase_ = Fase::Dormindo;
        // Any other byte may be the start of the next command, such as the 'Q' of "QTV", and goes
        // through again. fase_ is already Dormindo, so this recurses only once.
        if (veredito != 0xAA && veredito != 0x00)
            return tratarByte(c, eventos);
        return {};
    }
    case Fase::Relogio:
        return buffer_.size() == 7 ? tratarRelogio(eventos) : QByteArray();
    case Fase::Lista:
        return tratarLista(eventos);
    case Fase::Configuracao:
        return buffer_.size() == TamanhoConfiguracao ? tratarConfiguracao(eventos) : QByteArray();
    }
    return {};
}

QByteArray TerminalSimulado::tratarComando(QStringList& eventos)
{
    const QByteArray comando = buffer_;
    // Sleep is the default outcome; the branches below that expect more bytes set another phase.
    buffer_.clear();
    fase_ = Fase::Dormindo;
    if (comando == "DAD") {
        if (memoria_.registros.isEmpty()) {
            eventos << QStringLiteral("DAD vazio");
            return {};
        }
        QByteArray fluxo = fluxoColeta(memoria_);
        // The flip comes after fluxoColeta has computed the checksum, so the bit count no longer
        // agrees. An index past the end changes nothing.
        if (opcoes_.corromperByte >= 0 && opcoes_.corromperByte < fluxo.size())
            fluxo[opcoes_.corromperByte] = char(fluxo[opcoes_.corromperByte] ^ 0x01);
        eventos << QStringLiteral("DAD %1 registros %2 bytes").arg(memoria_.registros.size()).arg(fluxo.size());
        fase_ = Fase::AguardandoVeredito;
        return fluxo;
    }
    if (comando == "CLK") {
        fase_ = Fase::Relogio;
        return {};
    }
    if (comando == "RST") {
        eventos << QStringLiteral("RST %1 registros apagados").arg(memoria_.registros.size());
        memoria_.registros.clear();
        return Confirmacao;
    }
    if (comando == "BOT") {
        fase_ = Fase::Lista;
        return {};
    }
    if (comando == "QTV") {
        fase_ = Fase::Acordado;
        eventos << QStringLiteral("QTV");
        return "OK";
    }
    eventos << QStringLiteral("COMANDO DESCONHECIDO %1").arg(QString::fromLatin1(comando.toHex()));
    return {};
}

QByteArray TerminalSimulado::tratarRelogio(QStringList& eventos)
{
    const QByteArray b = buffer_;
    buffer_.clear();
    fase_ = Fase::Dormindo;
    // The order on the wire is minute, hour, a day value that is only reported, day, month, year,
    // century: 30 06 06 12 12 26 20 is 12/12/2026 06:30.
    const QDate data(deBcd(b[6]) * 100 + deBcd(b[5]), deBcd(b[4]), deBcd(b[3]));
    const QTime hora(deBcd(b[1]), deBcd(b[0]));
    const QDateTime novo(data, hora);
    if (!novo.isValid()) {
        eventos << QStringLiteral("CLK invalido %1").arg(QString::fromLatin1(b.toHex()));
        return {};
    }
    // Keeping the offset instead of the time lets relogio() go on running.
    desvioRelogio_ = QDateTime::currentDateTime().secsTo(novo);
    eventos << QStringLiteral("CLK %1 dia %2").arg(novo.toString(QStringLiteral("dd/MM/yyyy HH:mm"))).arg(deBcd(b[2]));
    return Confirmacao;
}

QByteArray TerminalSimulado::tratarLista(QStringList& eventos)
{
    // Records are "F" + 7 bytes, padding is six 00 bytes, FF + two bytes of
    // checksum ends the block.
    while (posLista_ < buffer_.size()) {
        const auto inicio = static_cast<unsigned char>(buffer_[posLista_]);
        const qsizetype tamanho = inicio == 'F' ? 8 : inicio == 0x00 ? 6 : inicio == 0xFF ? 3 : 0;
        if (tamanho == 0 || (inicio == 0x00 && buffer_.mid(posLista_, 6).count('\0') != 6)) {
            // A zero run is judged only with all six bytes present; until then it waits for more.
            if (buffer_.size() - posLista_ < 6 && inicio == 0x00)
                return {};
            eventos << QStringLiteral("BOT invalido");
            return terminarLista();
        }
        // posLista_ stays on the incomplete item, and the next byte tries it again.
        if (buffer_.size() - posLista_ < tamanho)
            return {};
        if (inicio == 0xFF) {
            const quint32 recebida =
                (quint32(static_cast<unsigned char>(buffer_[posLista_ + 1])) << 8) | static_cast<unsigned char>(buffer_[posLista_ + 2]);
            const bool valida = (bitsLista_ & 0xFFFF) == recebida;
            eventos << QStringLiteral("BOT %1 linhas %2").arg(linhasLista_).arg(valida ? "ok" : "checksum errado");
            // Resets the counters, so the comparison and the event must come before it.
            terminarLista();
            return valida ? Confirmacao : QByteArray();
        }
        if (inicio == 'F') {
            // The 'F' counts too: it has 3 set bits, so a list of one row, 'F' and seven zero
            // bytes, must end in FF 00 03.
            for (qsizetype k = 0; k < 8; ++k)
                bitsLista_ += std::popcount(static_cast<unsigned char>(buffer_[posLista_ + k]));
            ++linhasLista_;
        }
        posLista_ += tamanho;
    }
    return {};
}

// Zeroes the counters, which the next "BOT" does not reset itself. The empty array it returns lets
// a caller pass it on as no answer.
QByteArray TerminalSimulado::terminarLista()
{
    buffer_.clear();
    posLista_ = 0;
    bitsLista_ = 0;
    linhasLista_ = 0;
    fase_ = Fase::Dormindo;
    return {};
}

QByteArray TerminalSimulado::tratarConfiguracao(QStringList& eventos)
{
    const QByteArray quadro = buffer_;
    buffer_.clear();
    fase_ = Fase::Dormindo;
    QByteArray bloco;
    bool valido = true;
    qsizetype i = 0;
    for (int n = 1; n <= 1800; ++n) {
        bloco.append(quadro[i++]);
        // 1800 bytes hold 28 full groups of 64, each followed by six '#', and a last 8 with no
        // separator; hence the 28 * 6 in TamanhoConfiguracao.
        if (n % 64 == 0 && n < 1800) {
            valido = valido && quadro.mid(i, 6) == "######";
            i += 6;
        }
    }
    valido = valido && quadro[i++] == '$';
    quint32 soma = 0;
    for (char c : bloco)
        soma += static_cast<unsigned char>(c);
    const quint32 recebida = (quint32(static_cast<unsigned char>(quadro[i])) << 8) | static_cast<unsigned char>(quadro[i + 1]);
    valido = valido && (soma & 0xFFFF) == recebida;
    eventos << (valido ? QStringLiteral("PRG ok") : QStringLiteral("PRG invalido"));
    // Written even when recusarConfiguracao makes the answer "ER"; each valid block replaces the
    // one before.
    if (valido && !opcoes_.arquivoConfiguracao.isEmpty()) {
        QFile arquivo(opcoes_.arquivoConfiguracao);
        if (arquivo.open(QIODevice::WriteOnly))
            arquivo.write(bloco);
    }
    return valido && !opcoes_.recusarConfiguracao ? QByteArray("OK") : QByteArray("ER");
}
