#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <vantilink/modes.h>

#include <functional>
#include <optional>

namespace vantilink {

// Bounded waits for the clock and erase acknowledgements, which the terminal
// sends only after doing the work (erasing its memory takes longest).
inline constexpr qint64 EsperaConfirmacaoRelogioMs = 5000;
inline constexpr qint64 EsperaConfirmacaoApagarMs = 30000;

class LinkClock {
public:
    virtual ~LinkClock() = default;
    virtual QDateTime agora() const = 0;
};

// Everything the engine does to the outside world goes through this
// interface, so the protocol runs unchanged over a real port, a window, a
// headless event loop or a test recorder.
class LinkHost {
public:
    virtual ~LinkHost() = default;
    virtual void enviar(const QByteArray& bytes) = 0;
    // One status line, accents already replaced.
    virtual void mostrarMensagem(const QString& linha) = 0;
    virtual void limparMensagens() = 0;
    // The "busy" warning box of a request made while an exchange runs.
    virtual void avisar(const QString& texto) = 0;
    // Flips the receive indicator once per received byte.
    virtual void indicarRecepcao(qsizetype bytes) = 0;
    virtual void ligarTimer() = 0;
    virtual void desligarTimer() = 0;
    // Calls LinkEngine::continuar() once ms milliseconds have passed.
    virtual void aguardar(int ms) = 0;
    virtual void fechar() = 0;
    // The lines of the list file; nullopt when it cannot be read.
    virtual std::optional<QList<QByteArray>> lerLista() = 0;
    virtual void processarColeta(const QByteArray& recebido) = 0;
};

// The terminal link protocol as a state machine. It owns the exchange fields
// and reacts to four events: the port opened (or not), a receive
// notification, a timer tick and the end of a wait it asked for.
class LinkEngine {
public:
    LinkEngine(Modo modo, LinkHost& host, const LinkClock& relogio);

    void portaAberta(); // starts the request for the mode
    void portaNaoAbriu(); // outcome 2, closes at once
    void pedir(); // the request of the mode (also a second, refused one)
    void receber(const QList<QByteArray>& blocos);
    void tick();
    void continuar();

    // The window closes only between exchange steps: never while busy nor
    // during a wait the exchange is sitting out.
    bool podeFechar() const { return !ocupado_ && !continuacao_; }

    Modo modo() const { return modo_; }
    int estado() const { return estado_; }
    int resultado() const { return resultado_; }
    bool ocupado() const { return ocupado_; }
    // Raw bytes of the exchange; the "HH-" text form is made only for the dump.
    const QByteArray& recebido() const { return recebido_; }

private:
    void mostrar(const QString& texto);
    void esperarEntao(int ms, std::function<void()> depois);
    void pedirTeste();
    void pedirDataHora();
    void pedirApagar();
    void pedirLista();
    void pedirColeta();
    void tratarOk();
    void enviarLista();
    void sucesso(const QString& mensagem);
    void falhar(const QString& mensagem);
    void encerrarComunicacao();
    void marcarAtividade();
    bool expirou(qint64 limiteMs) const;

    Modo modo_;
    LinkHost& host_;
    const LinkClock& relogio_;
    int estado_ = 0;
    QDateTime ultimaAtividade_;
    QByteArray recebido_;
    int resultado_ = SemResultado;
    bool ocupado_ = false;
    std::function<void()> continuacao_;
};

} // namespace vantilink
