/*
 * Sets the Brazilian Portuguese formats, Qt's translated texts and the Enter filter for the whole
 * application.
 */
#include "widgets/application.h"

#include "widgets/enter_as_tab.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace quarvo {

void prepararAmbiente()
{
    if (qEnvironmentVariableIsEmpty("LC_ALL"))
        qputenv("LC_TIME", "pt_BR.UTF-8");
}

void prepararAplicacao(QApplication& app)
{
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brasil);
    auto* traducao = new QTranslator(&app);
    // When the translation cannot be loaded, Qt's texts stay as they are and the program goes on.
    if (traducao->load(brasil, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(traducao);
    app.installEventFilter(new EnterComoTab(&app));
}

} // namespace quarvo
