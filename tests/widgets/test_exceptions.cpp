/*
 * Checks that exceptions leaving click, key, menu, show and close handlers end up in one place,
 * and that windows go through their events in a fixed order. The fixture installs a handler on the
 * shared Application that appends each text to a list, so a test provokes a failure and then
 * compares that list. With the handler removed, errors fall through to a message box, which a
 * Messages object answers and records. The last two tests use no fixture and drive a modal window
 * through timers queued before it opens.
 */
#include <stdexcept>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include "korva/dataset/abort.h"
#include "korva/dataset/errors.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/form.h"
#include "support.h"

namespace korva::widgets {
namespace {

class ExceptionRouting : public ::testing::Test {
protected:
    void SetUp() override {
        Application::instance().setExceptionHandler([this](const std::exception& e) { handled.push_back(e.what()); });
        form = Application::instance().createForm<Form>();
        form->setObjectName("F_Teste");
        button = form->make<ToolButton>(nullptr, "B_Falha");
        edit = form->make<QLineEdit>(nullptr, "edtTexto");
        menu = form->make<PopupMenu>(nullptr, "PopupMenu1");
        menu->addItem("Falha1", "&Falha", QKeySequence("Ctrl+F"), [] { throw std::runtime_error("menu failed"); });
        menu->attachTo(form);
        form->showForm();
        edit->setFocus();
        test::pump();
    }
    // The handler captures this fixture, and Application outlives it, so the handler is cleared
    // here. The form goes first, while errors raised during its destruction still have somewhere
    // to go.
    void TearDown() override {
        delete form;
        Application::instance().setExceptionHandler(nullptr);
    }
    // sendEvent delivers synchronously: whatever the key sets off has already run when this
    // returns, so callers can check results without pumping.
    void press(QWidget* to, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(to, &e);
    }

    std::vector<std::string> handled;
    Form* form = nullptr;
    ToolButton* button = nullptr;
    QLineEdit* edit = nullptr;
    PopupMenu* menu = nullptr;
};

TEST_F(ExceptionRouting, HandlerGetsWhatLeavesClickKeyAndMenuHandlers) {
    button->OnClick = [] { throw std::runtime_error("click failed"); };
    form->keyPreview = true;
    // Keys are sent to the edit, but with keyPreview on the form's handler runs for them as well.
    // It throws for F5 only, so Ctrl+F passes through it and reaches the menu item's shortcut.
    form->OnKeyDown = [](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_F5) throw std::runtime_error("key failed");
    };
    // Clicked from the event loop, as a user's click arrives.
    QTimer::singleShot(0, button, [this] { button->click(); });
    test::pump();
    press(edit, Qt::Key_F5);
    press(edit, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(handled, (std::vector<std::string>{"click failed", "key failed", "menu failed"}));
}

TEST_F(ExceptionRouting, SilentAbortNeverReachesHandlerNorMessageBox) {
    test::Messages messages;
    button->OnClick = [] { throw korva::Abort(); };
    button->click();
    // The second click takes the path without a handler, where an ordinary error would open a
    // message box; an Abort must stay silent there too.
    Application::instance().setExceptionHandler(nullptr);
    button->click();
    EXPECT_TRUE(handled.empty());
    EXPECT_TRUE(messages.seen.empty());
}

TEST_F(ExceptionRouting, WithoutHandlerTheMessageGoesToAPlainMessageBox) {
    Application::instance().setExceptionHandler(nullptr);
    test::Messages messages;
    button->OnClick = [] { throw std::runtime_error("ORA-00001: unique constraint violated"); };
    button->click();
    // An assertion that ends the test, since the lines below index the first entry.
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0].text, "ORA-00001: unique constraint violated");
    EXPECT_EQ(messages.seen[0].kind, MsgKind::Error);
}

// While the error window is up, the lists behind it repaint. With the server
// gone they meet the same loss at every paint: that is not shown a second
// time over the window that says so. Any other error still is, and a loss met
// behind a window about something else is shown too.
TEST_F(ExceptionRouting, ALostConnectionMetBehindTheWindowThatSaysSoIsNotShownAgain) {
    using korva::dataset::DatabaseError;
    // One error on display, the errors raised while it is up, and the texts expected in message
    // boxes, in order.
    struct Case {
        std::exception_ptr shown;
        std::vector<std::exception_ptr> behind;
        std::vector<std::string> plainBoxes;
    };
    const auto lost = std::make_exception_ptr(DatabaseError("ORA-03113: end-of-file on communication channel", 3113));
    const auto notConnected = std::make_exception_ptr(DatabaseError("ORA-03114: not connected to the server", 3114));
    // Built without the numeric code, so the first case passes only if the loss is recognised from
    // the text as well.
    const auto lostAsText =
        std::make_exception_ptr(DatabaseError("ORA-03113: end-of-file on communication channel (server closed)"));
    const auto unique = std::make_exception_ptr(DatabaseError("ORA-00001: unique constraint violated", 1));
    const Case cases[] = {
        {lost, {notConnected, lostAsText, notConnected}, {}},
        {lost, {notConnected, unique}, {"ORA-00001: unique constraint violated"}},
        {unique, {notConnected}, {"ORA-03114: not connected to the server"}},
    };
    for (const Case& c : cases) {
        test::Messages messages;
        handled.clear();
        // The nested calls run while the outer error is still being handled, standing in for the
        // repaints. In the second case the handler gets the ORA-03113 error, the ORA-03114 one is
        // dropped, and ORA-00001 alone reaches a box.
        Application::instance().setExceptionHandler([&](const std::exception& e) {
            handled.push_back(e.what());
            for (const auto& error : c.behind) Application::instance().handleException(error);
        });
        Application::instance().handleException(c.shown);
        // Still one entry: nested errors must not enter the handler again, whether they are
        // dropped or shown in a box.
        ASSERT_EQ(handled.size(), 1u);
        EXPECT_EQ(messages.texts(), c.plainBoxes) << handled[0];
    }
}

TEST_F(ExceptionRouting, ShowAndCloseHandlersAreBoundariesToo) {
    auto* other = Application::instance().createForm<Form>();
    other->OnShow = [] { throw std::runtime_error("show failed"); };
    other->OnCloseQuery = [](bool&) { throw std::runtime_error("close failed"); };
    other->showForm();
    EXPECT_FALSE(other->closeForm());  // a failing close query keeps the form open
    EXPECT_TRUE(other->isVisible());
    EXPECT_EQ(handled, (std::vector<std::string>{"show failed", "close failed"}));
    delete other;
}

TEST(FormEvents, ShowThenActivateThenCloseThenDestroyOnRelease) {
    auto* form = Application::instance().createForm<Form>();
    std::vector<std::string> events;
    form->OnShow = [&] { events.push_back("show"); };
    form->OnActivate = [&] {
        events.push_back("activate");
        // Closing is put off to the event loop, so it happens once activation has finished and
        // showModal is running.
        QTimer::singleShot(0, form, [form] { form->closeForm(); });
    };
    form->OnClose = [&](CloseAction& action) {
        events.push_back("close");
        action = CloseAction::Free;
    };
    form->OnDestroy = [&] { events.push_back("destroy"); };
    QPointer<Form> alive(form);
    // Nothing sets a modal result here, and a window closed that way reports mrCancel.
    EXPECT_EQ(form->showModal(), mrCancel);
    test::pump();
    // Deferred deletes are asked for by type because ordinary event processing can leave them
    // queued; without this the form might still exist at the next check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(events, (std::vector<std::string>{"show", "activate", "close", "destroy"}));
}

TEST(FormCloseSequence, ModalResultClosesAndCloseQueryCanRefuse) {
    auto* form = Application::instance().createForm<Form>();
    bool allow = false;
    int queries = 0;
    form->OnCloseQuery = [&](bool& can) {
        ++queries;
        can = allow;
    };
    auto* ok = form->make<ToolButton>(nullptr, "B_OK");
    ok->OnClick = [&] { form->setModalResult(mrOk); };
    // Queued before showModal, which blocks until the form closes. The first click asks the close
    // query and is refused, the second is allowed, hence two queries.
    QTimer::singleShot(0, form, [&] {
        ok->click();  // refused: the form stays
        EXPECT_TRUE(form->isVisible());
        allow = true;
        ok->click();
    });
    EXPECT_EQ(form->showModal(), mrOk);
    EXPECT_EQ(queries, 2);
    EXPECT_FALSE(form->isVisible());
    // No OnClose handler asks for Free, so the closed form still exists and is released by hand.
    form->free();
}

}  // namespace
}  // namespace korva::widgets
