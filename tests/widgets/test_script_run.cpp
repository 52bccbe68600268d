/*
 * Runs scripts against a real form and checks both what they do and how they report failure. The
 * handlers of F_Teste write their outcome into lblResultado, and the scripts read that label back.
 * start() returns at once and the script goes on inside the event loop, as when showModal()
 * blocks; run() waits and returns the result. A result carries the line, the command and what was
 * found instead.
 */
#include <QCheckBox>
#include <QImage>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "korva/widgets/application.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/form.h"
#include "korva/widgets/message_dlg.h"
#include "korva/widgets/radio_group.h"
#include "korva/widgets/script/script_runner.h"
#include "support.h"

namespace korva::widgets {
namespace {

class ScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        form = Application::instance().createForm<Form>();
        form->setObjectName("F_Teste");
        form->setCaption("Teste");
        auto* bar = form->make<ToolBar>(nullptr, "ToolBar1");
        auto* grava = bar->addButton("B_Grava", "&Grava");
        auto* sair = bar->addButton("B_Sair", "&Sair");
        auto* off = bar->addButton("B_Desligado", "&Nada");
        off->setEnabled(false);
        // Only a click that wrongly gets through to the disabled button would change the label.
        off->OnClick = [this] { result->setText("disabled clicked"); };
        edit = form->make<QLineEdit>(nullptr, "edtDescricao");
        result = form->make<QLabel>(nullptr, "lblResultado");
        auto* check = form->make<QCheckBox>(nullptr, "cbOpcao");
        check->setText("Opção");
        auto* rg = form->make<RadioGroup>(nullptr, "RGFormaPesagem");
        rg->setItems({"Balança", "Virtual na Saída", "Totalmente Virtual"}, 3);
        rg->OnClick = [this, rg] { result->setText(QString("modo %1").arg(rg->itemIndex())); };
        auto* menu = form->make<PopupMenu>(nullptr, "PopupMenu1");
        menu->addItem("Grava1", "&Grava", QKeySequence("Ctrl+S"), [this] { result->setText("ctrl-s"); });
        menu->attachTo(form);
        // MessageDlg returns only after an answer, so the script has to go on while this handler
        // is still waiting, and the label changes only after Yes.
        grava->OnClick = [this] {
            if (MessageDlg("Gravar \"" + edit->text() + "\"?", MsgKind::Confirmation, MsgButton::Yes | MsgButton::No) ==
                MsgButton::Yes)
                result->setText("gravado");
        };
        sair->OnClick = [this] { form->closeForm(); };
        auto* abre = bar->addButton("B_Abre", "&Abre");
        // showModal() holds the handler until the window closes; free() may run only after that.
        abre->OnClick = [] {
            auto* modal = Application::instance().createForm<Form>();
            modal->setObjectName("F_Modal");
            modal->showModal();
            modal->free();
        };
        runner.settleTime = std::chrono::milliseconds(300);
    }
    // The form is still there to delete after B_Sair has closed it, because closing only hides it.
    void TearDown() override { delete form; }

    Form* form = nullptr;
    QLineEdit* edit = nullptr;
    QLabel* result = nullptr;
    script::ScriptRunner runner;
};

TEST_F(ScriptRun, DrivesAModalFormThroughItsMessageBox) {
    // Item numbers start at 0: "select 2" picks "Totalmente Virtual", the handler writes "modo 2",
    // and RGFormaPesagem_0 is the first button. Ctrl+S then sets the label to "ctrl-s", so finding
    // the same text after the click on B_Desligado shows that its handler did not run.
    runner.start(R"(# inside the form's modal loop
wait F_Teste 5
type F_Teste.edtDescricao "mix a"
expect F_Teste.edtDescricao text "mix a"
click F_Teste.B_Grava
expect-message "Gravar \"mix a\"?"
answer Yes
expect F_Teste.lblResultado text gravado
select F_Teste.RGFormaPesagem 2
expect F_Teste.RGFormaPesagem itemindex 2
expect F_Teste.lblResultado text "modo 2"
click F_Teste.RGFormaPesagem_0
expect F_Teste.RGFormaPesagem itemindex 0
check F_Teste.cbOpcao 1
expect F_Teste.cbOpcao checked true
key F_Teste Ctrl+S
expect F_Teste.lblResultado text ctrl-s
click F_Teste.B_Desligado
expect F_Teste.B_Desligado enabled false
expect F_Teste.lblResultado text ctrl-s
expect F_Teste title Teste
click F_Teste.B_Sair
)");
    // Returns once the script's last click has closed the form. The runner can still be finishing
    // that command, so events are pumped until it stops.
    form->showModal();
    while (runner.running()) test::pump(1);
    EXPECT_TRUE(runner.result().ok) << runner.result().text();
}

TEST_F(ScriptRun, FirstFailureNamesLineCommandAndWhatWasFound) {
    runner.start("wait F_Teste\n\nexpect F_Teste.edtDescricao text nada\nclick F_Teste.B_Sair\n");
    form->showModal();  // the failing run closes the modal form itself
    while (runner.running()) test::pump(1);
    EXPECT_FALSE(runner.result().ok);
    EXPECT_EQ(runner.result().text(), "line 3: expect F_Teste.edtDescricao text nada: text is \"\"");
}

TEST_F(ScriptRun, EndsEvenWhenAWindowOpenedByTheScriptStaysOpen) {
    form->showForm();
    // No command closes F_Modal, and the B_Abre handler sits in its showModal(). run() must still
    // return, and the check for an active modal widget shows that the window was ended too.
    const auto r = runner.run("click F_Teste.B_Abre\nwait F_Modal 5\nexpect F_Modal visible true\n");
    EXPECT_TRUE(r.ok) << r.text();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ScriptRun, ChecksClipboardDatabaseAndTakesScreenshots) {
    QTemporaryDir dir;
    const std::string png = dir.filePath("teste.png").toStdString();
    setClipboardText("Copiado");
    // The probe stands in for a database. It answers "1" only to this exact statement, so a change
    // to the quoted text on its way through the script would fail the test.
    script::setSqlProbe([](const std::string& sql) { return sql == "select count(*) from dual" ? "1" : "?"; });
    form->showForm();
    const auto r = runner.run(
        "expect-clipboard Copiado\nexpect-sql \"select count(*) from dual\" 1\n"
        "screenshot F_Teste " +
        png + "\n");
    // The probe is not part of the runner, so it has to be removed by hand; otherwise it would
    // answer the last script here and later tests.
    script::setSqlProbe(nullptr);
    EXPECT_TRUE(r.ok) << r.text();
    // The image must be read before the test ends, because the temporary directory goes with dir.
    EXPECT_FALSE(QImage(QString::fromStdString(png)).isNull());
    EXPECT_FALSE(runner.run("expect-sql \"select 1 from dual\" 1\n").ok);  // no connection installed
}

TEST_F(ScriptRun, KeysAreNamedAsUsersWriteThem) {
    auto* menu = form->component<PopupMenu>("PopupMenu1");
    std::vector<std::string> fired;
    // On the left the key as a script names it, on the right the shortcut the menu item gets. Both
    // must mean the same key for the item to fire.
    const std::pair<const char*, QKeySequence> keys[] = {
        {"Ins", QKeySequence(Qt::Key_Insert)},      {"Escape", QKeySequence(Qt::Key_Escape)},
        {"Alt+Return", QKeySequence("Alt+Return")}, {"Ctrl+Del", QKeySequence("Ctrl+Del")},
        {"F3", QKeySequence(Qt::Key_F3)},           {"Return", QKeySequence(Qt::Key_Return)},
    };
    std::string script;
    for (const auto& [name, seq] : keys) {
        // Each action holds its own copy of the name but only a reference to fired, so no key may
        // reach the menu after the test body ends. The keys go to the edit while the menu hangs on
        // the form, so they have to travel up to it.
        menu->addItem(QString("Item_%1").arg(name), name, seq, [&fired, n = std::string(name)] { fired.push_back(n); });
        script += std::string("key F_Teste.edtDescricao ") + name + "\n";
    }
    form->showForm();
    const auto r = runner.run(script);
    EXPECT_TRUE(r.ok) << r.text();
    EXPECT_EQ(fired, (std::vector<std::string>{"Ins", "Escape", "Alt+Return", "Ctrl+Del", "F3", "Return"}));
}

TEST_F(ScriptRun, AWindowStillOpenAtTheEndFailsUnlessTheScriptSaysSo) {
    // The runner asks this at the end of a script; an empty string means that no window is open.
    runner.openWindows = [this] { return form->isVisible() ? std::string("F_Teste") : std::string(); };
    form->showForm();
    auto r = runner.run("wait F_Teste 5\nexpect F_Teste modal false\n");
    EXPECT_FALSE(r.ok);
    // The end of the script has no line of its own, so the failure carries that of the last
    // command, 2.
    EXPECT_EQ(r.text(),
              "line 2: (end of script): windows still open: F_Teste (a script that means to leave them "
              "open says leave-open)");
    r = runner.run("wait F_Teste 5\nleave-open\n");
    EXPECT_TRUE(r.ok) << r.text();
    // Passes without leave-open, because the click closes the form and openWindows then returns an
    // empty string.
    r = runner.run("click F_Teste.B_Sair\nexpect-closed F_Teste\n");
    EXPECT_TRUE(r.ok) << r.text();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ScriptRun, ExpectClosedWaitsForTheWindowToGo) {
    form->showForm();
    // Nothing closes the form, so the command has to give up by itself. found holds just the
    // reason, without the line and command that text() puts before it.
    const auto r = runner.run("expect-closed F_Teste\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.found, "window F_Teste still shown");
}

TEST_F(ScriptRun, CommandsMadeInCodeDoWhatTheirNameSays) {
    script::Command closed;
    // Built without the parser and with op left unset, so the runner must go by the name. A window
    // that never existed counts as closed.
    closed.line = 1;
    closed.name = "expect-closed";
    closed.args = {"F_Nenhum"};
    runner.start({closed});
    while (runner.running()) test::pump(1);
    EXPECT_TRUE(runner.result().ok) << runner.result().text();

    // No parser has refused this name, so the runner itself must report it when the command's turn
    // comes.
    script::Command unknown;
    unknown.line = 1;
    unknown.name = "press";
    runner.start({unknown});
    while (runner.running()) test::pump(1);
    EXPECT_EQ(runner.result().text(), "line 1: press: unknown command \"press\"");

    // A script that does not parse reports its own fault on a runner that ran before.
    EXPECT_EQ(runner.run("click\n").text(), "line 1: (parse): line 1: click takes 1 argument(s), got 0");
}

TEST_F(ScriptRun, MissingWindowFailsAfterItsWait) {
    // A fraction is accepted as the wait, which keeps this failing case short.
    const auto r = runner.run("wait F_Nenhum 0.2\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, 1);
    EXPECT_EQ(r.found, "window F_Nenhum not shown");
}

}  // namespace
}  // namespace korva::widgets
