#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

namespace quarvo {

class Terminal;
class TravaDaPorta;

// What the formatting shows and how it lets the window breathe.
class InterfaceFormatacao {
public:
    virtual ~InterfaceFormatacao() = default;
    virtual void informar(const QString& texto) = 0;
    virtual void mostrarErro(const QString& texto) = 0;
    virtual void aguardar(int ms) = 0;
    // The port is another run's: the formatting waits for it.
    virtual void aguardandoPorta(const QString& texto) = 0;
    // What the formatting does now (a window shows it through the pauses).
    virtual void etapa(const QString&) {}
};

// Empties a terminal, keeping its records: they are collected into
// "formatar.txt" in a folder of this run's own, copied under "FORMATA/" as
// yymmddhhnnss.txt (a free name: "_2", "_3"… when taken) and the copy read
// back and compared; only then is the terminal erased and the collected
// file deleted. Returns true when the blank configuration is to be sent
// (the terminal is erased). A copy that cannot be made stops it before the
// erase, with an error, and the collected file stays as "formatar.txt" in
// the program folder (or in the run's folder when that name is taken) for
// the next run to put away first. One run at a time uses a port: another
// one waits; the port stays this formatting's until liberarPorta (after
// the blank configuration is sent) or the formatting's end.
class Formatacao {
public:
    Formatacao(Terminal& terminal, InterfaceFormatacao& interface, QString pastaSistema);
    ~Formatacao();

    bool apagarTerminal(int porta, const QDateTime& inicio);
    void liberarPorta();

    // Where collected records that could not be put away are left for the
    // next run: "formatar.txt" of the program folder.
    QString arquivoColetado() const;
    QString pastaDasCopias() const;
    // The copy made by the last run, empty when there was none.
    QString ultimaCopia() const { return ultimaCopia_; }
    // The link library's outcome of the exchange that stopped the last
    // formatting (1 no answer, 2 port not opened, -1 none); 0 when none did.
    int resultadoDaTroca() const { return resultadoDaTroca_; }

    static const QString Confirmacao;
    static const QString MensagemSucesso;
    static const QString MensagemFalha;
    // Pause between the exchanges, as the terminal needs.
    int pausa = 2000;

private:
    bool apagar(int porta, const QDateTime& inicio);
    bool resultadoOk(int resultado, int operacao);
    bool guardarCopia(const QString& arquivo, const QString& base);

    Terminal& terminal_;
    InterfaceFormatacao& interface_;
    QString pastaSistema_;
    QString ultimaCopia_;
    int resultadoDaTroca_ = 0;
    std::unique_ptr<TravaDaPorta> porta_;
};

} // namespace quarvo
