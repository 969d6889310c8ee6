// vantilink-cli: one exchange with a terminal from the shell, for technicians
// and scripts. Prints the status lines and the outcome number, and exits with
// 0 only when the exchange was done.
#include <vantilink/exchange.h>
#include <vantilink/ports.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

#include <cstdio>
#include <map>

// Turns the command line into one Pedido, hands it to executarTroca and reports the outcome. The
// arguments are checked before the exchange begins, so a usage error ends with exit code 2 and an
// exchange that did not complete with 1. Status lines arrive through the callback while
// executarTroca runs, and the outcome number is printed last.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser opcoes;
    opcoes.setApplicationDescription(QStringLiteral("Comunicação com o coletor Vantilo"));
    opcoes.addHelpOption();
    opcoes.addOption({QStringLiteral("porta"), QStringLiteral("Número da porta (COM<N>)."), QStringLiteral("N"), QStringLiteral("1")});
    opcoes.addPositionalArgument(QStringLiteral("comando"), QStringLiteral("testar | datahora | apagar | coletar ARQUIVO | lista ARQUIVO"));
    opcoes.process(app);

    static const std::map<QString, vantilink::Modo> comandos = {
        {QStringLiteral("testar"), vantilink::Modo::Teste},   {QStringLiteral("datahora"), vantilink::Modo::DataHora},
        {QStringLiteral("apagar"), vantilink::Modo::Apagar},  {QStringLiteral("lista"), vantilink::Modo::Lista},
        {QStringLiteral("coletar"), vantilink::Modo::Coleta},
    };
    const QStringList argumentos = opcoes.positionalArguments();
    // With no arguments this is end(), the same value find gives for an unknown word, so one test
    // below covers both.
    const auto comando = argumentos.isEmpty() ? comandos.end() : comandos.find(argumentos.first());
    const bool precisaArquivo =
        comando != comandos.end() && (comando->second == vantilink::Modo::Coleta || comando->second == vantilink::Modo::Lista);
    // showHelp ends the process, so from here on comando points at an entry, and argumentos[1]
    // exists whenever precisaArquivo is true.
    if (comando == comandos.end() || (precisaArquivo && argumentos.size() < 2))
        opcoes.showHelp(2);

    bool ok = false;
    // Only a bare number passes: "3" gives port 3, while "COM3" clears ok and "0" fails the range
    // test.
    const int porta = opcoes.value(QStringLiteral("porta")).toInt(&ok);
    if (!ok || porta < 1) {
        std::fprintf(stderr, "Porta inválida: %s\n", qPrintable(opcoes.value(QStringLiteral("porta"))));
        return 2;
    }

    vantilink::Pedido pedido{comando->second, porta, precisaArquivo ? QDir::current().absoluteFilePath(argumentos[1]) : QString(), {}};
    std::printf("%s (%s)\n", qPrintable(vantilink::nomePorta(porta)), qPrintable(vantilink::caminhoPorta(porta, vantilink::pastaDoPrograma())));
    const int resultado = vantilink::executarTroca(pedido, [](const QString& linha) {
        std::printf("%s\n", linha.toLocal8Bit().constData());
        // Piped output is block buffered, so without the flush a script would get the status lines
        // late.
        std::fflush(stdout);
    });
    if (resultado == vantilink::PortaIndisponivel)
        if (const QString falta = vantilink::faltaDePermissao(porta, vantilink::pastaDoPrograma()); !falta.isEmpty())
            std::printf("%s\n", falta.toLocal8Bit().constData());
    std::printf("Resultado: %d\n", resultado);
    return resultado == vantilink::Concluido ? 0 : 1;
}
