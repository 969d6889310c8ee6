#include "quarvo/app/enter_as_tab.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Real windows without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    quarvo::EnterComoTab enterComoTab;
    app.installEventFilter(&enterComoTab);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
