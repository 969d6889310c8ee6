#pragma once

#include "tools/vantilo-sim/records.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

// The terminal's side of the link, without any I/O: bytes from the computer
// go in, the terminal's answers come out, and every command it understood is
// reported as one event line.
class TerminalSimulado {
public:
    struct Opcoes {
        bool silencioso = false;
        qsizetype corromperByte = -1; // index in the collection stream, -1 for none
        bool recusarConfiguracao = false; // answer "ER" to every configuration
        QString arquivoConfiguracao; // where each valid configuration block is written
    };

    TerminalSimulado(MemoriaTerminal memoria, Opcoes opcoes);

    QByteArray receber(const QByteArray& bytes, QStringList& eventos);

    int quantidadeRegistros() const { return int(memoria_.registros.size()); }
    QDateTime relogio() const { return QDateTime::currentDateTime().addSecs(desvioRelogio_); }

private:
    enum class Fase { Dormindo, Acordado, AguardandoVeredito, Relogio, Lista, Configuracao };

    QByteArray tratarByte(char c, QStringList& eventos);
    QByteArray tratarComando(QStringList& eventos);
    QByteArray tratarRelogio(QStringList& eventos);
    QByteArray tratarLista(QStringList& eventos);
    QByteArray tratarConfiguracao(QStringList& eventos);
    QByteArray terminarLista();

    MemoriaTerminal memoria_;
    Opcoes opcoes_;
    Fase fase_ = Fase::Dormindo;
    QByteArray buffer_;
    qint64 desvioRelogio_ = 0;
    qsizetype posLista_ = 0;
    quint32 bitsLista_ = 0;
    int linhasLista_ = 0;
};

// Size of a "PRG" frame after its three command bytes.
inline constexpr qsizetype TamanhoConfiguracao = 1800 + 28 * 6 + 1 + 2;
