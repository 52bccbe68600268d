#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "gui_support.h"
#include "korva/widgets/number_format.h"

namespace {

// Tests that switch a dispatcher to another language leave its number marks
// behind: every test starts with the Portuguese ones.
class PortugueseMarks : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        korva::widgets::formatSettings() = korva::widgets::FormatSettings{};
    }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    korva::testsupport::IsolatedGridLayouts gridLayouts;
    // Nothing a test saves lands in the developer's own settings.
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PortugueseMarks);
    return RUN_ALL_TESTS();
}
