#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal whose slave side plays the serial device. The slave stays
// open here too, so the computer side can open and close it any number of
// times without the master seeing a hang-up.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    QString caminhoEscravo() const { return caminho_; }

    // Waits up to timeoutMs for bytes to read or, when querWrite, for room
    // to write. Returns false when interrupted by a signal.
    bool aguardar(int timeoutMs, bool querEscrever, bool& podeLer, bool& podeEscrever);
    QByteArray ler();
    // Writes what fits now; returns how many bytes went out.
    qsizetype escrever(const char* dados, qsizetype tamanho);

private:
    int mestre_ = -1;
    int escravo_ = -1;
    QString caminho_;
};

void instalarParadaPorSinal();
bool paradaPedida();
