#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "gui_support.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    korva::testsupport::IsolatedGridLayouts gridLayouts;
    // Nothing a test saves lands in the developer's own settings.
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
