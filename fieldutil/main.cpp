// fieldcol: collects a Vantilo terminal where there is no database, keeps
// every collection in BACKUP/ and mails chosen ones to the office.
#include "core/collection/terminal_link.h"
#include "fieldutil/main_window.h"
#include "quarvo/app/application.h"

#include <vantilink/ports.h>

#include <QApplication>

int main(int argc, char** argv)
{
    quarvo::prepararAmbiente();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("fieldcol"));
    quarvo::prepararAplicacao(app);
    fieldcol::TfmMain janela(vantilink::pastaDoPrograma(), std::make_unique<quarvo::TerminalVantilink>(nullptr));
    janela.show();
    return app.exec();
}
