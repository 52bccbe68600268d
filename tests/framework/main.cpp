#include <QApplication>

#include <gtest/gtest.h>

#include "gui_support.h"

#include "korva/widgets/message_dlg.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    korva::testsupport::IsolatedGridLayouts gridLayouts;
    // A window shown while a transaction holds the database's lock fails the test.
    korva::widgets::setRefuseWhileInTransaction(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
