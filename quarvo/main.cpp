// quarvo: collection, checking and SAP export of the field terminals' records.
#include "quarvo/app/application.h"
#include "quarvo/app/context.h"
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
    quarvo::prepararAmbiente();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quarvo"));
    quarvo::InstanciaUnica instancia(quarvo::TituloAplicacao);
    if (!instancia.primeira())
        return 0;

    quarvo::TFmSplash splash(quarvo::VersaoExecutavel());
    splash.show();
    QEventLoop espera;
    QTimer::singleShot(3000, &espera, &QEventLoop::quit);
    espera.exec();

    quarvo::prepararAplicacao(app);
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
