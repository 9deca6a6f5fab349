// Test main for window code: one offscreen QApplication for the whole run.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/qt/application.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    platform::InitApplication();
    return RUN_ALL_TESTS();
}
