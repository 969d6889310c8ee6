// fieldcol: collects a Vantilo terminal where there is no database, keeps
// every collection in BACKUP/ and mails chosen ones to the office.
#include "core/base/version.h"
#include "core/link/terminal_link.h"
#include "fieldutil/main_window.h"
#include "widgets/application.h"
#include "widgets/command_line_options.h"

#include <vantilink/ports.h>

#include <QApplication>

int main(int argc, char** argv)
{
    quarvo::prepararAmbiente();
    quarvo::dispensarTelaSeSoPedeTexto(argc, argv);
    QApplication app(argc, argv);
    quarvo::prepararAplicacao(app);
    QApplication::setApplicationName(QStringLiteral("fieldcol"));
    QApplication::setApplicationVersion(quarvo::versaoDoPrograma());
    // Its own data folder when installed: quarvo's pending collection file is not its own.
    const QString pasta =
        quarvo::pastaDaLinhaDeComando(app, vantilink::pastaPadraoDoPrograma(QCoreApplication::applicationDirPath(), QStringLiteral("fieldcol")));
    vantilink::definirPastaDoPrograma(pasta);
    fieldcol::TfmMain janela(pasta, std::make_unique<quarvo::TerminalVantilink>(nullptr));
    janela.show();
    return app.exec();
}
