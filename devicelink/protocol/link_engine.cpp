/*
 * Runs one request to the terminal as a state machine driven by the host's events. pedir() asks
 * for a 300 ms wait, then sends the wake-up and enters the mode's first state; receber() advances
 * when the reply fits, and tick() ends a state whose deadline has passed. State 0 is rest, 1 and 2
 * are wake-up and data of a collection, 3 is the test, and 4/5, 6/7 and 8/9 are wake-up and
 * acknowledgement for clock, erase and list. Each outcome after that passes through
 * encerrarComunicacao(), which closes the host.
 */
#include "devicelink/protocol/link_engine.h"

#include "devicelink/protocol/accents.h"
#include "devicelink/protocol/frames.h"

namespace vantilink {

namespace {

// Serves for the answer to a wake-up, for the list acknowledgement and as the silence that ends a
// collection.
constexpr qint64 PrazoRespostaMs = 1000;
constexpr int EsperaAntesDoPedidoMs = 300;
constexpr int EsperaAposSucessoMs = 1000;
constexpr int EsperaAntesDeFecharMs = 1500;

bool comecaComOk(const QByteArray& bloco)
{
    return bloco.startsWith("OK");
}

} // namespace

LinkEngine::LinkEngine(Modo modo, LinkHost& host, const LinkClock& relogio) : modo_(modo), host_(host), relogio_(relogio) {}

void LinkEngine::portaAberta()
{
    pedir();
}

void LinkEngine::portaNaoAbriu()
{
    resultado_ = PortaIndisponivel;
    host_.fechar();
}

void LinkEngine::pedir()
{
    // The running exchange is left untouched; the caller only gets the warning.
    if (ocupado_) {
        host_.avisar(QStringLiteral("Aguarde a comunicação"));
        return;
    }
    switch (modo_) {
    case Modo::Teste:
        pedirTeste();
        break;
    case Modo::DataHora:
        pedirDataHora();
        break;
    case Modo::Apagar:
        pedirApagar();
        break;
    case Modo::Lista:
        pedirLista();
        break;
    case Modo::Coleta:
        pedirColeta();
        break;
    }
}

void LinkEngine::pedirTeste()
{
    host_.limparMensagens();
    mostrar(QStringLiteral("Enviando pedido de teste de comunicação..."));
    esperarEntao(EsperaAntesDoPedidoMs, [this] {
        ocupado_ = true;
        if (estado_ != 0)
            return;
        host_.enviar(Despertar);
        estado_ = 3;
        // The deadline counts from the wake-up just sent, not from the request, so the 300 ms wait
        // does not use it up.
        marcarAtividade();
        host_.ligarTimer();
    });
}

void LinkEngine::pedirDataHora()
{
    ocupado_ = true;
    mostrar(QStringLiteral("Iniciando envio de data/hora"));
    esperarEntao(EsperaAntesDoPedidoMs, [this] {
        if (estado_ != 0)
            return;
        resultado_ = SemResultado;
        host_.enviar(Despertar);
        estado_ = 4;
        marcarAtividade();
        host_.ligarTimer();
    });
}

void LinkEngine::pedirApagar()
{
    ocupado_ = true;
    if (estado_ != 0)
        return;
    mostrar(QStringLiteral("Enviando comando de apagar dados"));
    esperarEntao(EsperaAntesDoPedidoMs, [this] {
        host_.enviar(Despertar);
        estado_ = 6;
        marcarAtividade();
        host_.ligarTimer();
    });
}

void LinkEngine::pedirLista()
{
    ocupado_ = true;
    mostrar(QStringLiteral("Enviando lista, por favor aguarde..."));
    esperarEntao(EsperaAntesDoPedidoMs, [this] {
        if (estado_ != 0)
            return;
        host_.enviar(Despertar);
        estado_ = 8;
        marcarAtividade();
        host_.ligarTimer();
    });
}

void LinkEngine::pedirColeta()
{
    ocupado_ = true;
    mostrar(QStringLiteral("Iniciando coleta"));
    esperarEntao(EsperaAntesDoPedidoMs, [this] {
        if (estado_ != 0)
            return;
        marcarAtividade();
        // Bytes left from an earlier exchange must not mix with this collection.
        recebido_.clear();
        host_.enviar(Despertar);
        estado_ = 1;
        host_.ligarTimer();
    });
}

void LinkEngine::receber(const QList<QByteArray>& blocos)
{
    if (blocos.isEmpty())
        return;
    for (const QByteArray& bloco : blocos) {
        recebido_.append(bloco);
        host_.indicarRecepcao(bloco.size());
        // While data is arriving, each block restarts the deadline, so a collection may last as
        // long as the terminal keeps sending. In the other states, stray bytes do not extend the
        // wait.
        if (estado_ == 2)
            marcarAtividade();
    }

    // Blocks before the last are stored but not examined as a reply.
    const QByteArray& resposta = blocos.last();
    switch (estado_) {
    case 5:
        // The acknowledgement must be a block of exactly one byte. Other content changes nothing
        // here, and the state then ends in tick() at its deadline.
        if (resposta.size() == 1 && resposta[0] == Confirmacao)
            sucesso(QStringLiteral("Data/Hora acertadas"));
        break;
    case 7:
        if (resposta.size() == 1 && resposta[0] == Confirmacao)
            sucesso(QStringLiteral("Registros apagados"));
        break;
    case 9:
        if (resposta.size() == 1 && resposta[0] == Confirmacao)
            sucesso(QStringLiteral("Lista enviada com sucesso!"));
        break;
    default:
        if (comecaComOk(resposta))
            tratarOk();
        break;
    }
}

void LinkEngine::tratarOk()
{
    switch (estado_) {
    case 1:
        marcarAtividade();
        // Drops the "OK" itself, so that recebido_ holds only what follows the data request.
        recebido_.clear();
        mostrar(QStringLiteral("Relógio respondeu. Recebendo informações"));
        host_.enviar(PedidoDados);
        estado_ = 2;
        break;
    case 3:
        sucesso(QStringLiteral("Relógio está respondendo"));
        break;
    case 4:
        recebido_.clear();
        // The command goes out first and the seven clock bytes follow in a second write. The time
        // is taken at this moment, so the waits before it do not make it stale.
        host_.enviar(ComandoRelogio);
        mostrar(QStringLiteral("Relógio respondeu. Enviando informações"));
        host_.enviar(quadroRelogio(relogio_.agora()));
        estado_ = 5;
        marcarAtividade();
        break;
    case 6:
        mostrar(QString());
        recebido_.clear();
        mostrar(QStringLiteral("Relógio respondeu. Apagando dados"));
        host_.enviar(ComandoApagar);
        estado_ = 7;
        // The erase acknowledgement is awaited from here, not from the wake-up.
        marcarAtividade();
        break;
    case 8:
        mostrar(QString());
        recebido_.clear();
        host_.enviar(ComandoLista);
        mostrar(QStringLiteral("Relógio respondeu. Enviando informações"));
        marcarAtividade();
        enviarLista();
        break;
    // State 2 also arrives here when a data block happens to begin with "OK"; it remains plain
    // data.
    default:
        break;
    }
}

void LinkEngine::enviarLista()
{
    const std::optional<QList<QByteArray>> linhas = host_.lerLista();
    // Only an unreadable file is a failure. An empty one gives a list without lines, and the block
    // sent is then just FF 00 00.
    if (!linhas) {
        mostrar(QStringLiteral("Não foi possível ler o arquivo da lista"));
        falhar(QStringLiteral("Lista não enviada!"));
        return;
    }
    host_.enviar(blocoLista(*linhas));
    estado_ = 9;
    marcarAtividade();
    host_.ligarTimer();
}

void LinkEngine::tick()
{
    switch (estado_) {
    case 1:
        mostrar(QStringLiteral("Enviando pedido de coleta"));
        if (expirou(PrazoRespostaMs))
            falhar(QStringLiteral("Coleta não realizada!"));
        break;
    case 2:
        // Silence is the normal end of a collection, not an error. Whatever has arrived is handed
        // over, even if that is nothing.
        if (expirou(PrazoRespostaMs)) {
            // Stopped before the processing, so no further tick finds state 2 and processes the
            // same data again.
            host_.desligarTimer();
            mostrar(QStringLiteral("Coleta finalizada!"));
            host_.processarColeta(recebido_);
            estado_ = 0;
            resultado_ = Concluido;
            esperarEntao(EsperaAposSucessoMs, [this] { encerrarComunicacao(); });
        }
        break;
    case 3:
        if (expirou(PrazoRespostaMs))
            falhar(QStringLiteral("Relógio não respondeu"));
        break;
    case 4:
        mostrar(QStringLiteral("Enviando pedido de acertar data/hora"));
        if (expirou(PrazoRespostaMs))
            falhar(QStringLiteral("Data/Hora não atualizada!"));
        break;
    case 5:
        // The acknowledgement states for clock and erase have their own longer limits, counted
        // from the sending of the command.
        if (expirou(EsperaConfirmacaoRelogioMs))
            falhar(QStringLiteral("Data/Hora não atualizada!"));
        break;
    case 6:
        if (expirou(PrazoRespostaMs))
            falhar(QStringLiteral("Registros não apagados!"));
        break;
    case 7:
        if (expirou(EsperaConfirmacaoApagarMs))
            falhar(QStringLiteral("Registros não apagados!"));
        break;
    case 8:
        mostrar(QStringLiteral("Enviando pedido de envio de listas"));
        if (expirou(PrazoRespostaMs))
            falhar(QStringLiteral("Lista não enviada!"));
        break;
    case 9:
        if (expirou(PrazoRespostaMs))
            falhar(QStringLiteral("Lista não enviada!"));
        break;
    default:
        break;
    }
}

void LinkEngine::continuar()
{
    if (!continuacao_)
        return;
    // Taken out and cleared before the call, because the step may itself ask for a new wait.
    // Clearing afterwards would erase that next step, for instance the closing set by
    // encerrarComunicacao().
    auto depois = std::move(continuacao_);
    continuacao_ = nullptr;
    depois();
}

void LinkEngine::sucesso(const QString& mensagem)
{
    mostrar(mensagem);
    resultado_ = Concluido;
    host_.desligarTimer();
    estado_ = 0;
    // The message stays for 1000 ms while still busy, then for the 1500 ms before closing, 2.5
    // seconds in all. falhar() skips the first wait.
    esperarEntao(EsperaAposSucessoMs, [this] { encerrarComunicacao(); });
}

void LinkEngine::falhar(const QString& mensagem)
{
    host_.desligarTimer();
    mostrar(mensagem);
    resultado_ = SemResposta;
    estado_ = 0;
    encerrarComunicacao();
}

void LinkEngine::encerrarComunicacao()
{
    // From here pedir() is accepted again. A request made during the closing wait replaces the
    // pending step, so the host is not closed until that new exchange ends.
    ocupado_ = false;
    esperarEntao(EsperaAntesDeFecharMs, [this] { host_.fechar(); });
}

void LinkEngine::mostrar(const QString& texto)
{
    host_.mostrarMensagem(removerAcentos(texto));
}

void LinkEngine::esperarEntao(int ms, std::function<void()> depois)
{
    // There is room for one pending step only; a new wait discards the one before it. The step is
    // stored before the host is asked to wait, so it is ready when continuar() is called.
    continuacao_ = std::move(depois);
    host_.aguardar(ms);
}

void LinkEngine::marcarAtividade()
{
    ultimaAtividade_ = relogio_.agora();
}

bool LinkEngine::expirou(qint64 limiteMs) const
{
    // The limit must be exceeded, and it is checked only on ticks. With ticks 1000 ms apart, a
    // 1000 ms limit ends between one and about two seconds after the last activity: 200 ms at one
    // tick is not enough, 1200 ms at the next is.
    return ultimaAtividade_.msecsTo(relogio_.agora()) > limiteMs;
}

} // namespace vantilink
