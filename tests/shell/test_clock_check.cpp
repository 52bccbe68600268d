// A modal opening refuses to show the screen when the server's clock is more
// than 0.125 day (three hours) away from the local clock.
#include <sqlite3.h>

#include <QApplication>
#include <QPointer>

#include "korva/erp/erp.h"
#include "korva/shell/lifecycle.h"
#include "korva/shell/shared_objects.h"
#include "korva/widgets/message_dlg.h"
#include "shell_fixture.h"

using namespace korva::shell;
namespace w = korva::widgets;

namespace {

// One second as a fraction of a day, the unit of DateTime: 10800 of them make 0.125.
constexpr double kSecond = 1.0 / 86400.0;

struct Difference {
    int serverSeconds;   // server minus the first local reading
    int secondsBetween;  // between the two local readings
    bool differ;
};

class ClockDifference : public ::testing::TestWithParam<Difference> {};

// The server's time may lie up to 10800 s before the first local reading or after the second. With
// one second between them, 10801 still passes, being 10800 after the second reading, while 10802
// and -10801 do not.
TEST_P(ClockDifference, OnlyMoreThanAnEighthOfADayEitherWayCounts) {
    const auto local = korva::DateTime::fromParts(2026, 12, 15, 10, 0, 0);
    const Difference& d = GetParam();
    const korva::DateTime server{local.days + d.serverSeconds * kSecond};
    const korva::DateTime later{local.days + d.secondsBetween * kSecond};
    EXPECT_EQ(clocksDiffer(server, local, later), d.differ);
}

INSTANTIATE_TEST_SUITE_P(Values, ClockDifference,
                         ::testing::Values(Difference{0, 0, false}, Difference{10800, 0, false},
                                           Difference{-10800, 0, false}, Difference{10801, 0, true},
                                           Difference{-10801, 0, true},
                                           // The server read its clock somewhere between the readings.
                                           Difference{10801, 1, false}, Difference{-10800, 1, false},
                                           Difference{10802, 1, true}, Difference{-10801, 1, true}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // sign is spelled out: -10801 with 1 becomes "minus10801s_1sBetween".
                             const Difference& d = info.param;
                             return (d.serverSeconds < 0 ? "minus" + std::to_string(-d.serverSeconds)
                                                         : "plus" + std::to_string(d.serverSeconds)) +
                                    "s_" + std::to_string(d.secondsBetween) + "sBetween";
                         });

struct ClockCase {
    const char* name;
    // Server minus local time, in days; negative means that the server is behind.
    double offsetDays;
    bool opens;
};

class ClockCheck : public ShellTest, public ::testing::WithParamInterface<ClockCase> {
protected:
    // Uses a connection of its own and closes it at once; the offset has to outlast that
    // connection to be seen by the opening under test.
    void setServerClock(double days) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        korva::erp::setServerClockOffset(db, days);
        sqlite3_close(db);
    }
};

TEST_P(ClockCheck, TheModalScreenOpensOnlyWithinAnEighthOfADay) {
    startSession();
    setServerClock(GetParam().offsetDays);
    ShowCounter counter("F_MixCorte");
    std::vector<w::MessageRequest> messages;
    bool screenExistedHidden = false;
    // Answers each message with OK, so the test does not wait for a user, and notes whether the
    // screen already existed unseen at that moment.
    w::setMessageResponder([&](const w::MessageRequest& r) -> std::optional<w::MsgButton> {
        messages.push_back(r);
        screenExistedHidden = F_MixCorte && !F_MixCorte->isVisible();
        return w::MsgButton::OK;
    });
    // When the screen opens, the script must click B_Sair, or the modal call would never return.
    // When it is refused there is no window to drive, so the script is empty.
    const std::string result = drive(GetParam().opens ? "wait F_MixCorte\nclick F_MixCorte.B_Sair\n" : "",
                                     [] { korva::shell::Ex_F_MixCorte(true); });
    // The responder refers to locals of this test, so it is removed before they go out of scope.
    w::setMessageResponder(nullptr);
    EXPECT_EQ(result, "ok");
    // The screen object must be gone in both cases, after a normal close and after a refusal.
    EXPECT_TRUE(F_MixCorte.isNull());
    if (GetParam().opens) {
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(counter.shown, 1);
    } else {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, QString::fromUtf8(kClockMessage));
        EXPECT_EQ(messages[0].kind, w::MsgKind::Warning);
        EXPECT_EQ(messages[0].buttons, w::MsgButtons(w::MsgButton::OK));
        EXPECT_TRUE(screenExistedHidden);
        // The message alone would not prove it: the counter shows that the screen did not even
        // flash up before it was refused.
        EXPECT_EQ(counter.shown, 0);
    }
}

// The refused cases lie 5 s past the limit and not right on it, because time passes between
// setting the offset and the check. Exactly 0.125 either way still opens.
INSTANTIATE_TEST_SUITE_P(Offsets, ClockCheck,
                         ::testing::Values(ClockCase{"same", 0.0, true}, ClockCase{"aheadByAnEighth", 0.125, true},
                                           ClockCase{"behindByAnEighth", -0.125, true},
                                           ClockCase{"aheadBy5sMore", 0.125 + 5 * kSecond, false},
                                           ClockCase{"behindBy5sMore", -0.125 - 5 * kSecond, false},
                                           ClockCase{"twoDaysAhead", 2.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, ANonModalOpeningHasNoClockCheck) {
    startSession();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The same two days that make the modal opening refuse.
    korva::erp::setServerClockOffset(db, 2.0);
    sqlite3_close(db);
    w::setMessageResponder([](const w::MessageRequest&) -> std::optional<w::MsgButton> {
        // Records the failure but still answers below, so an unexpected message fails the test
        // instead of blocking it.
        ADD_FAILURE() << "no message expected";
        return w::MsgButton::OK;
    });
    korva::shell::Ex_F_MixCorte(false);
    w::setMessageResponder(nullptr);
    // A non-modal opening returns with the window still open, so it can be checked directly,
    // without a script.
    ASSERT_FALSE(F_MixCorte.isNull());
    EXPECT_TRUE(F_MixCorte->isVisible());
}

}  // namespace
