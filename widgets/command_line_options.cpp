/*
 * Reads the program's options in two steps: a plain comparison of the arguments that can switch Qt
 * to a platform without a screen, and a full parse that answers help and version or yields the
 * data folder.
 */
#include "widgets/command_line_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>

namespace quarvo {

void dispensarTelaSeSoPedeTexto(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        for (const char* opcao : {"-h", "--help", "--ajuda", "-v", "--version", "--versao"})
            if (qstrcmp(argv[i], opcao) == 0) {
                // Qt reads this variable when the QApplication is created, so the call has to come
                // before that.
                qputenv("QT_QPA_PLATFORM", "offscreen");
                return;
            }
}

QString pastaDaLinhaDeComando(const QCoreApplication& app, const QString& padrao)
{
    QCommandLineParser opcoes;
    opcoes.setApplicationDescription(QCoreApplication::applicationName());
    const QCommandLineOption ajuda({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("ajuda")}, QStringLiteral("Mostra esta ajuda."));
    const QCommandLineOption versao({QStringLiteral("v"), QStringLiteral("version"), QStringLiteral("versao")},
                                    QStringLiteral("Mostra a versão do programa."));
    const QCommandLineOption pasta(QStringLiteral("pasta"), QStringLiteral("Pasta dos arquivos do programa (configurações, coletas, cópias)."),
                                   QStringLiteral("DIR"));
    opcoes.addOptions({ajuda, versao, pasta});
    opcoes.process(app);
    // These options are defined here and not by addHelpOption, so process() does not act on them.
    if (opcoes.isSet(ajuda))
        opcoes.showHelp(0);
    if (opcoes.isSet(versao)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(QCoreApplication::applicationVersion()));
        std::exit(0);
    }
    if (!opcoes.isSet(pasta))
        return padrao;
    // A relative folder is resolved against the current directory: "dados" under /srv gives
    // /srv/dados/, with the separator at the end so that a file name can be appended.
    const QString escolhida = QDir(opcoes.value(pasta)).absolutePath();
    QDir().mkpath(escolhida);
    return QDir::toNativeSeparators(escolhida + QLatin1Char('/'));
}

} // namespace quarvo
