/*
 * Checks message dialogs by two routes: a responder that answers in their place, and the real box,
 * found and clicked from a timer. The timer has to be queued before MessageDlg is called, because
 * that call returns only once the box is answered. Button names and clipboard text are checked
 * directly.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "korva/widgets/application.h"
#include "korva/widgets/message_dlg.h"
#include "korva/widgets/translation.h"
#include "support.h"

namespace korva::widgets {
namespace {

TEST(MessageSeam, ResponderAnswersWithoutShowing) {
    test::Messages messages(MsgButton::No);
    EXPECT_EQ(MessageDlg("Deseja excluir registro?", MsgKind::Confirmation, MsgButton::Yes | MsgButton::No),
              MsgButton::No);
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0].buttons, MsgButton::Yes | MsgButton::No);
}

// The real dialog: its buttons are named for scripts and captioned in the
// active language; a click answers it.
TEST(MessageSeam, RealDialogFollowsLanguageAndIsAnsweredByAClick) {
    auto& languages = Application::instance().languages();
    // The language belongs to the shared Application, so it is set back right after the dialog
    // closes, ahead of the checks.
    languages.setActive(Language::Spanish);
    QString yesCaption, title;
    // Captions are copied out while the box is open and compared after MessageDlg has returned.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->objectName(), "MessageDlg");
        title = box->windowTitle();
        auto* yes = box->findChild<QAbstractButton*>("Yes");
        yesCaption = yes->text();
        box->findChild<QAbstractButton*>("No")->click();
    });
    const MsgButton answer = MessageDlg("Desea borrar el registro?", MsgKind::Error, MsgButton::Yes | MsgButton::No);
    languages.setActive(Language::Portuguese);
    EXPECT_EQ(answer, MsgButton::No);
    EXPECT_EQ(yesCaption, "&Si");
    EXPECT_EQ(title, "Error");
}

// A box shows over the window the person works in, or in the middle of the
// screen when none is active; never over the hidden main window's corner.
TEST(MessageSeam, ShownOverTheActiveWindowOrInTheScreensMiddle) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget window;
    // Set near the lower right corner so the two expected centres lie far apart: the window's is
    // about 220 pixels from the right edge and 170 from the bottom, not mid-screen.
    window.setGeometry(screen.right() - 420, screen.bottom() - 320, 400, 300);
    for (const bool active : {true, false}) {
        if (active) {
            window.show();
            window.activateWindow();
            QApplication::setActiveWindow(&window);
        } else {
            window.hide();
            QApplication::setActiveWindow(nullptr);
        }
        test::pump();
        QPoint centre;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            centre = box->frameGeometry().center();
            box->findChild<QAbstractButton*>("OK")->click();
        });
        MessageDlg("Registro gravado.", MsgKind::Information, MsgButton::OK);
        const QPoint expected = active ? window.frameGeometry().center() : screen.center();
        // The tolerance covers the horizontal and vertical offsets added together: 25 across and
        // 15 down just passes.
        EXPECT_LE((centre - expected).manhattanLength(), 40)
            << (active ? "over the window: " : "no window: ") << centre.x() << "," << centre.y() << " expected "
            << expected.x() << "," << expected.y();
    }
}

TEST(MessageSeam, ButtonNamesRoundTrip) {
    // Names are lower-cased on the way back, so the lookup must ignore case; an unknown name
    // yields no button.
    for (MsgButton b : {MsgButton::Yes, MsgButton::No, MsgButton::OK, MsgButton::Cancel})
        EXPECT_EQ(buttonFromName(buttonName(b).toLower()), b);
    EXPECT_FALSE(buttonFromName("Talvez"));
}

TEST(Clipboard, KeepsPlainText) {
    // The trailing CR LF must survive the round trip unchanged.
    setClipboardText("****** Mensagem Exibida ******\r\n");
    EXPECT_EQ(clipboardText(), "****** Mensagem Exibida ******\r\n");
}

}  // namespace
}  // namespace korva::widgets
