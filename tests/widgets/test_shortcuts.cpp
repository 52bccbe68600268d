/*
 * Checks which popup menu answers a key. One menu hangs on the form and one on the edit called
 * inner, and both claim Insert; each action adds a word to log, so a single string shows who
 * answered and in what order. The last test covers the form's own look at keys before the control
 * gets them.
 */
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/form.h"
#include "support.h"

namespace korva::widgets {
namespace {

// A form menu and a grid-like control's own menu sharing a key, as the
// editor's Insert on a detail grid and on the form does.
class ShortcutRouting : public ::testing::Test {
protected:
    void SetUp() override {
        form = Application::instance().createForm<Form>();
        inner = form->make<QLineEdit>(nullptr, "grd_Origem");
        outer = form->make<QLineEdit>(nullptr, "edtDescricao");
        auto* formMenu = form->make<PopupMenu>(nullptr, "PopupMenu1");
        formMenu->addItem("Novo1", "&Novo", QKeySequence(Qt::Key_Insert), [this] { log += "form-insert "; });
        formMenu->addItem("Grava1", "&Grava", QKeySequence("Ctrl+S"), [this] { log += "form-save "; });
        formMenu->attachTo(form);
        auto* gridMenu = form->make<PopupMenu>(nullptr, "PopupMenu2");
        adiciona = gridMenu->addItem("Adiciona1", "&Adiciona", QKeySequence(Qt::Key_Insert),
                                     [this] { log += "grid-insert "; });
        gridMenu->attachTo(inner);
        // Focus needs a visible window, so the form is shown and its events are handled before any
        // test presses a key.
        form->showForm();
        test::pump();
    }
    void TearDown() override { delete form; }
    // sendEvent delivers the key before it returns, so log is complete right after each call.
    void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        w->setFocus();
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(w, &e);
    }

    Form* form = nullptr;
    QLineEdit* inner = nullptr;
    QLineEdit* outer = nullptr;
    QAction* adiciona = nullptr;
    std::string log;
};

TEST_F(ShortcutRouting, FocusedControlsMenuFirstThenTheForms) {
    // Insert is in both menus and the inner one wins. Ctrl+S is only in the form's menu, and outer
    // has no menu, so those two keys end at the form.
    press(inner, Qt::Key_Insert);
    press(inner, Qt::Key_S, Qt::ControlModifier);
    press(outer, Qt::Key_Insert);
    EXPECT_EQ(log, "grid-insert form-save form-insert ");
}

TEST_F(ShortcutRouting, DisabledItemLeavesTheKeyToTheParentsMenu) {
    adiciona->setEnabled(false);
    press(inner, Qt::Key_Insert);
    EXPECT_EQ(log, "form-insert ");
}

TEST_F(ShortcutRouting, KeyPreviewSeesKeysBeforeTheControl) {
    form->keyPreview = true;
    form->OnKeyPress = [this](QChar& ch) {
        if (ch == QLatin1Char('\r')) {
            // A null character tells the form that the key is used up.
            ch = QChar();
            form->selectNext();
        }
    };
    inner->setFocus();
    // Built here rather than with press(), which sends no text: the handler compares the character
    // with '\r'.
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(inner, &e);
    EXPECT_TRUE(outer->hasFocus());
}

}  // namespace
}  // namespace korva::widgets
