#include <unistd.h>

#include <QApplication>

#include <gtest/gtest.h>

#include "gui_support.h"

#include "korva/widgets/message_dlg.h"

#include "shell_fixture.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The deployment settings of the machine running the tests play no part.
    qputenv("KORVA_SETTINGS", QByteArray("/nonexistent/korva-test-") + QByteArray::number(getpid()) + ".ini");
    qputenv("KORVA_ROLE_PASSWORD", ShellTest::kRolePassword);
    QApplication app(argc, argv);
    korva::testsupport::IsolatedGridLayouts gridLayouts;
    // A window shown while a transaction holds the database's lock fails the test.
    korva::widgets::setRefuseWhileInTransaction(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
