// quarvo: collection, checking and SAP export of the field terminals' records.
#include "quarvo/app/context.h"
#include "quarvo/app/enter_as_tab.h"
#include "quarvo/app/single_instance.h"
#include "quarvo/data/main_window.h"
#include "quarvo/data/splash.h"
#include "quarvo/data/startup.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    quarvo::InstanciaUnica instancia(quarvo::TituloAplicacao);
    if (!instancia.primeira())
        return 0;

    quarvo::TFmSplash splash(quarvo::VersaoExecutavel());
    splash.show();
    QEventLoop espera;
    QTimer::singleShot(3000, &espera, &QEventLoop::quit);
    espera.exec();

    app.setApplicationDisplayName(quarvo::TituloAplicacao);
    quarvo::EnterComoTab enterComoTab;
    app.installEventFilter(&enterComoTab);

    quarvo::Contexto contexto(QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QLatin1Char('/')));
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
