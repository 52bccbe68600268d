/*
 * Runs the report tests without a display; the platform is chosen before QApplication reads it.
 */
#include <QApplication>

#include <gtest/gtest.h>

#include "gui_support.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    korva::testsupport::IsolatedGridLayouts gridLayouts;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
