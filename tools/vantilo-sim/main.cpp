// vantilo-sim: a Vantilo terminal on a pseudo-terminal, for tests, demos and
// desks without a terminal. It prints the slave device path ("PORTA <path>")
// and then one line per command it handles.
#include "tools/vantilo-sim/pseudo_terminal.h"
#include "tools/vantilo-sim/terminal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <deque>

namespace {

// Runs a simulated terminal behind a pseudo-terminal until a signal asks it to stop. The options
// first build the memory and the behaviour, then one loop carries the bytes: what the pty delivers
// goes to TerminalSimulado::receber, and the answer enters a queue of timed sends that the loop
// writes back when due. TerminalSimulado decides what to answer; the loop decides when, which is
// where the line rate and the split answers are applied. Its times are milliseconds of one
// QElapsedTimer.
constexpr qint64 BytesPorSegundo = 960; // 9600 baud, 10 bits per byte
// A serial adapter hands bytes over in small bursts, not one by one: paced
// output goes out in chunks once the line time of the whole chunk has passed.
constexpr qsizetype BytesPorRajada = 16;

void imprimir(const QString& linha)
{
    std::printf("%s\n", linha.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser opcoes;
    opcoes.setApplicationDescription(QStringLiteral("Simulador do coletor Vantilo em um pseudo-terminal"));
    opcoes.addHelpOption();
    opcoes.addOptions({
        {QStringLiteral("registros"), QStringLiteral("Descrição dos registros (terminal NNNNNN / dd/mm/aaaa hh:mm T VVVVVVVV)."),
         QStringLiteral("arquivo")},
        {QStringLiteral("gerar"), QStringLiteral("Gera N registros."), QStringLiteral("N")},
        {QStringLiteral("terminal"), QStringLiteral("Número do terminal (seis dígitos)."), QStringLiteral("numero"), QStringLiteral("000123")},
        {QStringLiteral("link"), QStringLiteral("Cria um link simbólico para o dispositivo."), QStringLiteral("caminho")},
        {QStringLiteral("silencioso"), QStringLiteral("Não responde a nada.")},
        {QStringLiteral("corromper"), QStringLiteral("Inverte um bit do byte K do fluxo de coleta."), QStringLiteral("K")},
        {QStringLiteral("ritmo"), QStringLiteral("Envia e recebe no ritmo real de 9600 baud: responde só depois do tempo de linha do que recebeu.")},
        {QStringLiteral("prg-recusa"), QStringLiteral("Responde \"ER\" a toda configuração recebida.")},
        {QStringLiteral("resposta-dividida"), QStringLiteral("Envia cada resposta em duas partes, com 100 ms entre elas.")},
        {QStringLiteral("configuracao"), QStringLiteral("Grava neste arquivo o bloco de cada configuração válida recebida."),
         QStringLiteral("arquivo")},
    });
    opcoes.process(app);

    MemoriaTerminal memoria;
    try {
        // A description file wins over --gerar; with neither, the memory keeps its defaults,
        // number 000123 and no records.
        if (opcoes.isSet(QStringLiteral("registros")))
            memoria = lerDescricao(opcoes.value(QStringLiteral("registros")));
        else if (opcoes.isSet(QStringLiteral("gerar")))
            memoria = gerarRegistros(opcoes.value(QStringLiteral("gerar")).toInt(), opcoes.value(QStringLiteral("terminal")).toLatin1());
        // The option has a default value, so isSet is needed: without it, 000123 would replace the
        // number read from the description file.
        if (opcoes.isSet(QStringLiteral("terminal")))
            memoria.numero = opcoes.value(QStringLiteral("terminal")).toLatin1();
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "vantilo-sim: %s\n", erro.what());
        return 2;
    }

    TerminalSimulado::Opcoes comportamento;
    comportamento.silencioso = opcoes.isSet(QStringLiteral("silencioso"));
    comportamento.recusarConfiguracao = opcoes.isSet(QStringLiteral("prg-recusa"));
    comportamento.arquivoConfiguracao = opcoes.value(QStringLiteral("configuracao"));
    const bool dividida = opcoes.isSet(QStringLiteral("resposta-dividida"));
    // The test keeps the -1 that means no corruption; an absent option would convert to 0 and
    // damage the first byte.
    if (opcoes.isSet(QStringLiteral("corromper")))
        comportamento.corromperByte = opcoes.value(QStringLiteral("corromper")).toLongLong();
    const bool ritmado = opcoes.isSet(QStringLiteral("ritmo"));
    TerminalSimulado terminal(memoria, comportamento);

    // Comes before the link is made, so that a signal ends the loop normally and the link is
    // removed afterwards.
    instalarParadaPorSinal();
    PseudoTerminal pty;
    const QString link = opcoes.value(QStringLiteral("link"));
    if (!link.isEmpty()) {
        QFile::remove(link);
        if (!QFile::link(pty.caminhoEscravo(), link)) {
            std::fprintf(stderr, "vantilo-sim: não foi possível criar o link %s\n", qPrintable(link));
            return 2;
        }
    }
    // Printed once the link exists, so whoever waits for this line can open either path.
    imprimir(QStringLiteral("PORTA %1").arg(pty.caminhoEscravo()));
    imprimir(QStringLiteral("TERMINAL %1 com %2 registros").arg(QString::fromLatin1(memoria.numero)).arg(memoria.registros.size()));

    // Answers waiting for the line: each starts at its time, the first one
    // in the queue going out before the next begins.
    struct Envio {
        qint64 inicio;
        QByteArray bytes;
        qsizetype enviados = 0;
    };
    std::deque<Envio> fila;
    QElapsedTimer relogio;
    relogio.start();
    // Moment at which the bytes received so far would have finished arriving at the line rate.
    // Bursts add up: 48 bytes at 100 ms end at 150, and 48 more at 110 ms end at 200.
    qint64 fimDaRecepcao = 0;
    while (!paradaPedida()) {
        const qint64 agora = relogio.elapsed();
        const bool devido = !fila.empty() && fila.front().inicio <= agora;
        bool podeLer = false, podeEscrever = false;
        // Paced output polls every 2 ms instead of asking for POLLOUT, which would be ready at
        // once and make the loop spin; unpaced output that is due wakes on POLLOUT. A signal gives
        // false and leads straight back to the loop condition.
        if (!pty.aguardar(fila.empty() ? 200 : (ritmado || !devido ? 2 : 50), devido && !ritmado, podeLer, podeEscrever))
            continue;
        if (podeLer) {
            QStringList eventos;
            const QByteArray recebido = pty.ler();
            const qint64 chegada = relogio.elapsed();
            // What came was on the wire for its own line time.
            fimDaRecepcao = std::max(fimDaRecepcao, chegada) + recebido.size() * 1000 / BytesPorSegundo;
            const QByteArray resposta = terminal.receber(recebido, eventos);
            for (const QString& e : eventos)
                imprimir(e);
            if (!resposta.isEmpty()) {
                const qint64 inicio = ritmado ? fimDaRecepcao : chegada;
                if (dividida && resposta.size() > 1) {
                    fila.push_back({inicio, resposta.left(1)});
                    fila.push_back({inicio + 100, resposta.mid(1)});
                } else {
                    fila.push_back({inicio, resposta});
                }
            }
        }
        if (fila.empty() || fila.front().inicio > relogio.elapsed())
            continue;
        Envio& envio = fila.front();
        qsizetype quantos = envio.bytes.size() - envio.enviados;
        if (ritmado) {
            // Bytes whose line time has passed, less those sent. After 10 ms that is 9, under the
            // chunk of 16, so nothing goes; after 20 ms it is 19 and up to 19 go. A tail shorter
            // than 16 waits only for its own length.
            const qsizetype noFio = (relogio.elapsed() - envio.inicio) * BytesPorSegundo / 1000 - envio.enviados;
            quantos = noFio >= std::min(quantos, BytesPorRajada) ? std::min(quantos, noFio) : 0;
        }
        // The pty may take fewer bytes than offered, or none; enviados moves by what it took and a
        // later pass sends the rest.
        if (quantos > 0)
            envio.enviados += pty.escrever(envio.bytes.constData() + envio.enviados, quantos);
        if (envio.enviados >= envio.bytes.size()) {
            fila.pop_front();
            // Pacing counts from inicio, so a send that waited behind another starts now; with its
            // old time, the queued bytes would look already due and leave in one burst.
            if (!fila.empty())
                fila.front().inicio = std::max(fila.front().inicio, relogio.elapsed());
        }
    }
    if (!link.isEmpty())
        QFile::remove(link);
    return 0;
}
