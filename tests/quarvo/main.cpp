#include "widgets/application.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Real windows without a display, on a common office screen of 1366 x 768.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TELA_DE_ESCRITORIO);
    quarvo::prepararAmbiente();
    QApplication app(argc, argv);
    quarvo::prepararAplicacao(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
