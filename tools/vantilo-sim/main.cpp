// vantilo-sim: a Vantilo terminal on a pseudo-terminal, for tests, demos and
// desks without a terminal. It prints the slave device path ("PORTA <path>")
// and then one line per command it handles.
#include "tools/vantilo-sim/pseudo_terminal.h"
#include "tools/vantilo-sim/terminal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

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
        {QStringLiteral("registros"), QStringLiteral("Descrição dos registros (terminal NNNNNN / dd/mm/aaaa hh:mm T VVVVVVVV)."), QStringLiteral("arquivo")},
        {QStringLiteral("gerar"), QStringLiteral("Gera N registros."), QStringLiteral("N")},
        {QStringLiteral("terminal"), QStringLiteral("Número do terminal (seis dígitos)."), QStringLiteral("numero"), QStringLiteral("000123")},
        {QStringLiteral("link"), QStringLiteral("Cria um link simbólico para o dispositivo."), QStringLiteral("caminho")},
        {QStringLiteral("silencioso"), QStringLiteral("Não responde a nada.")},
        {QStringLiteral("corromper"), QStringLiteral("Inverte um bit do byte K do fluxo de coleta."), QStringLiteral("K")},
        {QStringLiteral("ritmo"), QStringLiteral("Envia no ritmo real de 9600 baud.")},
    });
    opcoes.process(app);

    MemoriaTerminal memoria;
    try {
        if (opcoes.isSet(QStringLiteral("registros")))
            memoria = lerDescricao(opcoes.value(QStringLiteral("registros")));
        else if (opcoes.isSet(QStringLiteral("gerar")))
            memoria = gerarRegistros(opcoes.value(QStringLiteral("gerar")).toInt(), opcoes.value(QStringLiteral("terminal")).toLatin1());
        if (opcoes.isSet(QStringLiteral("terminal")))
            memoria.numero = opcoes.value(QStringLiteral("terminal")).toLatin1();
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "vantilo-sim: %s\n", erro.what());
        return 2;
    }

    TerminalSimulado::Opcoes comportamento;
    comportamento.silencioso = opcoes.isSet(QStringLiteral("silencioso"));
    if (opcoes.isSet(QStringLiteral("corromper")))
        comportamento.corromperByte = opcoes.value(QStringLiteral("corromper")).toLongLong();
    const bool ritmado = opcoes.isSet(QStringLiteral("ritmo"));
    TerminalSimulado terminal(memoria, comportamento);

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
    imprimir(QStringLiteral("PORTA %1").arg(pty.caminhoEscravo()));
    imprimir(QStringLiteral("TERMINAL %1 com %2 registros").arg(QString::fromLatin1(memoria.numero)).arg(memoria.registros.size()));

    QByteArray pendente;
    qsizetype enviados = 0;
    QElapsedTimer envio;
    while (!paradaPedida()) {
        const bool temPendente = enviados < pendente.size();
        bool podeLer = false, podeEscrever = false;
        if (!pty.aguardar(temPendente ? (ritmado ? 2 : 50) : 200, temPendente && !ritmado, podeLer, podeEscrever))
            continue;
        if (podeLer) {
            QStringList eventos;
            const QByteArray resposta = terminal.receber(pty.ler(), eventos);
            for (const QString& e : eventos)
                imprimir(e);
            if (!resposta.isEmpty()) {
                if (enviados >= pendente.size()) {
                    pendente.clear();
                    enviados = 0;
                    envio.start();
                }
                pendente.append(resposta);
            }
        }
        if (enviados < pendente.size()) {
            qsizetype quantos = pendente.size() - enviados;
            if (ritmado) {
                const qsizetype noFio = envio.elapsed() * BytesPorSegundo / 1000 - enviados;
                quantos = noFio >= std::min(quantos, BytesPorRajada) ? std::min(quantos, noFio) : 0;
            }
            if (quantos > 0)
                enviados += pty.escrever(pendente.constData() + enviados, quantos);
        }
    }
    if (!link.isEmpty())
        QFile::remove(link);
    return 0;
}
