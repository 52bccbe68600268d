/*
 * Checks the behaviour that screens inherit from TF_Single_Form5: fixed names and texts, Escape to
 * leave, and Enter to move on from an edit. The fixture builds a form with two edits around a memo
 * and the tests send it key presses; a separate test with a derived form counts how often the exit
 * handler runs.
 */
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "korva/framework/single_form5.h"
#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "support.h"

namespace korva::framework {
namespace {

using korva::widgets::Application;
using test::press;
using test::pump;

// A simple screen: two edits with a memo between them.
class SingleScreen : public ::testing::Test {
protected:
    void SetUp() override {
        form = Application::instance().createForm<TF_Single_Form5>();
        auto* layout = new QVBoxLayout(form->clientArea());
        first = form->make<QLineEdit>(form->clientArea(), "edtPrimeiro");
        memo = form->make<QPlainTextEdit>(form->clientArea(), "memObservacao");
        last = form->make<QLineEdit>(form->clientArea(), "edtUltimo");
        layout->addWidget(first);
        layout->addWidget(memo);
        layout->addWidget(last);
        // Enter follows the tab order, so it is set explicitly: edtPrimeiro, memObservacao,
        // edtUltimo.
        korva::widgets::Form::setTabOrder({first, memo, last});
    }
    void TearDown() override { delete form; }

    TF_Single_Form5* form = nullptr;
    QLineEdit* first = nullptr;
    QPlainTextEdit* memo = nullptr;
    QLineEdit* last = nullptr;
};

TEST_F(SingleScreen, LayoutNamesAndTexts) {
    EXPECT_EQ(form->objectName(), "F_Single_Form5");
    EXPECT_EQ(form->caption(), "<Inserir um Título>");
    EXPECT_EQ(form->B_Sair->text(), "&Sair");
    EXPECT_EQ(form->B_Sair->toolTip(), "Fechar a tela");
    EXPECT_EQ(form->Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_TRUE(form->keyPreview);
    for (const char* name : {"Panel_ToolBar", "Bevel_Panel", "Panel_TopToolBar", "ToolBar1", "Panel_Separator_1"})
        EXPECT_NO_THROW(form->component<QWidget>(name)) << name;
}

TEST_F(SingleScreen, EscapeClosesTheModalScreenWhateverHasTheFocus) {
    for (QWidget* focus : std::initializer_list<QWidget*>{first, memo, last}) {
        // showModal does not return until the form closes, so the key press has to be arranged
        // beforehand. If Escape failed for one of the controls, the test would hang here.
        test::whenShown([&] { test::focusAndPress(focus, Qt::Key_Escape); });
        form->showModal();
        EXPECT_FALSE(form->isVisible()) << focus->objectName().toStdString();
    }
}

TEST_F(SingleScreen, EnterMovesOnFromAnEditAndMakesANewLineInAMemo) {
    form->showForm();
    pump();
    test::focusAndPress(first, Qt::Key_Return);
    EXPECT_TRUE(memo->hasFocus());
    // The key was used up by the move: no character of it ended up in the edit.
    EXPECT_EQ(first->text(), "");

    press(memo, Qt::Key_A, Qt::NoModifier, "a");
    press(memo, Qt::Key_Return);
    press(memo, Qt::Key_B, Qt::NoModifier, "b");
    EXPECT_TRUE(memo->hasFocus());
    // The memo keeps Return for itself, so the text has a line break between a and b and the focus
    // has not moved.
    EXPECT_EQ(memo->toPlainText(), "a\nb");

    test::focusAndPress(last, Qt::Key_Return);
    // Where the focus goes from the last edit is left open; it just may not stay.
    EXPECT_FALSE(last->hasFocus());
}

TEST_F(SingleScreen, OtherKeysReachTheControlUntouched) {
    form->showForm();
    pump();
    test::focusAndPress(first, Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_EQ(first->text(), "x");
    EXPECT_TRUE(first->hasFocus());
}

// A descendant extends a handler by overriding it and calling the base.
class CountingScreen : public TF_Single_Form5 {
public:
    using TF_Single_Form5::TF_Single_Form5;
    void B_SairClick(QObject* sender) override {
        ++exits;
        // The base handler does the closing, so without this call the form would stay visible.
        TF_Single_Form5::B_SairClick(sender);
    }
    int exits = 0;
};

TEST(SingleForm5, ButtonPopupItemAndEscapeRunTheSameHandler) {
    auto* form = Application::instance().createForm<CountingScreen>();
    form->showForm();
    pump();
    form->B_Sair->click();
    EXPECT_FALSE(form->isVisible());
    form->showForm();
    pump();
    form->Sair1->trigger();
    // The menu item has closed the form, and it must be up again to receive the key.
    form->showForm();
    pump();
    press(form, Qt::Key_Escape);
    // One run each for the button, the menu item and Escape. A path that closed the form without
    // the virtual handler would leave the count at 2.
    EXPECT_EQ(form->exits, 3);
    EXPECT_FALSE(form->isVisible());
    delete form;
}

}  // namespace
}  // namespace korva::framework
