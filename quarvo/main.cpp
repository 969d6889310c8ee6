// quarvo: collection, checking and SAP export of the field terminals' records.
#include "quarvo/app/context.h"
#include "quarvo/app/single_instance.h"
#include "quarvo/data/main_window.h"
#include "quarvo/data/splash.h"
#include "quarvo/data/startup.h"
#include "widgets/application.h"
#include "widgets/command_line_options.h"
#include "widgets/messages.h"

#include <vantilink/ports.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

// Returns 0 when a running copy was brought forward, 1 when that copy did not answer, the code
// carried by FimDoPrograma when the start-up ends early, and otherwise the result of the event
// loop.
int main(int argc, char** argv)
{
    // Both calls precede QApplication, whose constructor reads the environment and chooses the
    // display platform.
    quarvo::prepararAmbiente();
    quarvo::dispensarTelaSeSoPedeTexto(argc, argv);
    QApplication app(argc, argv);
    quarvo::prepararAplicacao(app);
    QApplication::setApplicationName(QStringLiteral("quarvo"));
    QApplication::setApplicationVersion(quarvo::VersaoExecutavel());
    const QString pasta = quarvo::pastaDaLinhaDeComando(app, vantilink::pastaPadraoDoPrograma(QCoreApplication::applicationDirPath()));
    // The folder is settled before the single-instance check and the context, since both receive
    // it.
    vantilink::definirPastaDoPrograma(pasta);
    quarvo::InstanciaUnica instancia(quarvo::TituloAplicacao, pasta);
    if (!instancia.primeira()) {
        if (instancia.chamouAPrimeira()) {
            std::fprintf(stderr, "%s\n",
                         qPrintable(QStringLiteral("O programa já está aberto por este usuário nesta pasta: "
                                                   "a janela aberta foi trazida à frente.")));
            return 0;
        }
        quarvo::mostrarErro(nullptr,
                            QStringLiteral("O programa já está aberto por este usuário na pasta %1, mas não respondeu. "
                                           "Feche-o ou aguarde que termine de abrir.")
                                .arg(QDir::toNativeSeparators(pasta)));
        return 1;
    }

    quarvo::TFmSplash splash(quarvo::VersaoExecutavel());
    splash.show();
    // Holds the splash for three seconds in an event loop; a plain sleep would keep it from being
    // painted.
    QEventLoop espera;
    QTimer::singleShot(3000, &espera, &QEventLoop::quit);
    espera.exec();

    // Declared before the main window, so it is destroyed after the window that refers to it.
    quarvo::Contexto contexto(pasta);
    try {
        quarvo::executarInicializacao(contexto, &splash);
        quarvo::TfmMain janela(contexto);
        instancia.definirJanela(&janela);
        janela.showMaximized();
        return app.exec();
    } catch (const quarvo::FimDoPrograma& fim) {
        return fim.codigo;
    }
}
