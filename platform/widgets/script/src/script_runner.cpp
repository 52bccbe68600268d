/*
 * Plays script commands against the live widgets of the process, at most one command per timer
 * tick. start loads the commands and arms the timer; each tick hands the current command to
 * execute and then goes on, tries it again until its time limit, or stops. A command that opens a
 * modal window stays on the stack while further ticks run inside that window's event loop, so pc_,
 * depth_ and stopping_ are shared by nested ticks. stop only records the result: later ticks close
 * what still blocks and then call onFinished.
 */
#include "korva/widgets/script/script_runner.h"

#include <cstdio>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

#include "korva/widgets/form.h"
#include "korva/widgets/grid_access.h"
#include "korva/widgets/message_dlg.h"
#include "korva/widgets/radio_group.h"
#include "korva/widgets/translation.h"

namespace korva::widgets::script {

namespace {

using Clock = std::chrono::steady_clock;

// One probe for the whole process, made on first use: setSqlProbe fills it and the expect-sql step
// of every runner reads it.
SqlProbe& sqlProbe() {
    static SqlProbe probe;
    return probe;
}

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& q) { return q.toStdString(); }
std::string boolText(bool b) { return b ? "true" : "false"; }

// A window by object name: a visible one first, the active modal one above all.
QWidget* findWindow(const QString& name) {
    QWidget* best = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != name) continue;
        if (w == QApplication::activeModalWidget()) return w;
        // If no match is visible the first hidden one is returned, so callers that need a window
        // on screen test isVisible themselves.
        if (!best || (w->isVisible() && !best->isVisible()) || (w->isVisible() && w->isActiveWindow())) best = w;
    }
    return best;
}

// Either object is set, or missing says what was not found; execute passes that text on as the
// reason for a retry.
struct Target {
    QObject* object = nullptr;
    std::string missing;
};

// Splits at the first dot: "Main.Edit1" looks for Edit1 in window Main, while "Main" alone means
// the window itself.
Target resolve(const std::string& target) {
    const QString t = q(target);
    const auto dot = t.indexOf(QLatin1Char('.'));
    const QString form = dot < 0 ? t : t.left(dot);
    QWidget* window = findWindow(form);
    if (!window) return {nullptr, "no window " + s(form)};
    if (dot < 0) return {window, {}};
    const QString name = t.mid(dot + 1);
    if (QObject* c = findComponent(window, name)) return {c, {}};
    return {nullptr, "no component " + s(name) + " in " + s(form)};
}

// Null for an object that is no grid; callers turn that into a "not a grid" failure.
GridAccess* gridOf(QObject* o) { return dynamic_cast<GridAccess*>(o); }

// Replaces key names part by part, ignoring case: "control+pageup" becomes "Ctrl+PgUp". Parts that
// are not in the table pass unchanged. Enter becomes Return because Qt keeps Key_Enter for the
// keypad.
QString normaliseKeys(const QString& keys) {
    static const std::pair<const char*, const char*> aliases[] = {
        {"escape", "Esc"},  {"insert", "Ins"},      {"delete", "Del"},   {"enter", "Return"},
        {"pageup", "PgUp"}, {"pagedown", "PgDown"}, {"control", "Ctrl"},
    };
    QStringList parts = keys.split(QLatin1Char('+'));
    for (QString& p : parts)
        for (const auto& [from, to] : aliases)
            if (p.compare(QLatin1String(from), Qt::CaseInsensitive) == 0) p = QLatin1String(to);
    return parts.join(QLatin1Char('+'));
}

// Text controls insert the text of a key event, not its key code, so a key needs both. With Ctrl,
// Alt or Meta the text stays empty, or a shortcut would also type its letter.
QString textFor(int key, Qt::KeyboardModifiers mods) {
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return QStringLiteral("\r");
        case Qt::Key_Escape: return QStringLiteral("\x1b");
        case Qt::Key_Tab: return QStringLiteral("\t");
        case Qt::Key_Backspace: return QStringLiteral("\b");
        case Qt::Key_Space: return QStringLiteral(" ");
        default: break;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Qt's letter codes equal the upper-case characters: Key_A is 65, so without Shift it has
        // to be lowered to "a".
        const QChar c(key);
        return (mods & Qt::ShiftModifier) ? QString(c) : QString(c.toLower());
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return QString(QChar(key));
    return {};
}

// Where keys for this control go: the control that has the focus in its
// window once it was asked to take it.
QWidget* focusOn(QWidget* w) {
    QWidget* window = w->window();
    window->activateWindow();
    if (w != window) w->setFocus(Qt::OtherFocusReason);
    QWidget* f = QApplication::focusWidget();
    // The focus may have gone to a child or a focus proxy of w. A focus widget in another window
    // is not used, or the keys would land there.
    if (f && f->window() == window) return f;
    // While the window is not active the application may report no focus widget, but the window
    // still remembers which child would have it.
    if (QWidget* inner = window->focusWidget()) return inner;
    return w;
}

// A mouse click moves the focus to a control that takes it by clicking; the
// control it leaves finishes its entry then (a data edit writes its field).
void clickFocus(QWidget* w) {
    // ClickFocus is one bit of the policy, so StrongFocus passes this test as well. w may be null,
    // since a grid target or a radio item need not yield a widget.
    if (w && w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::ClickFocus)) w->setFocus(Qt::MouseFocusReason);
}

void sendKey(QWidget* dest, int key, Qt::KeyboardModifiers mods, const QString& text) {
    // The press is handled before sendEvent returns and may delete dest, as when Esc closes a
    // dialog. The guard is null then and no release is sent.
    QPointer<QWidget> guard(dest);
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(dest, &press);
    if (guard) {
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(dest, &release);
    }
}

// Reads what the user sees as the content of the control; types without such content fall back to
// their caption.
QString textOf(QObject* o) {
    if (auto* e = qobject_cast<QLineEdit*>(o)) return e->text();
    if (auto* e = qobject_cast<QTextEdit*>(o)) return e->toPlainText();
    if (auto* e = qobject_cast<QPlainTextEdit*>(o)) return e->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(o)) return c->currentText();
    if (auto* m = qobject_cast<QMessageBox*>(o)) return m->text();
    return componentCaption(o);
}

// Exactly these four spellings count; "True" or "yes" gives nullopt, which the check command
// reports as a failure.
std::optional<bool> parseBool(const std::string& v) {
    if (v == "true" || v == "1") return true;
    if (v == "false" || v == "0") return false;
    return std::nullopt;
}

QMessageBox* visibleMessage() {
    auto* w = findWindow(QStringLiteral("MessageDlg"));
    auto* box = qobject_cast<QMessageBox*>(w);
    return box && box->isVisible() ? box : nullptr;
}

// Ends the innermost modal loop without asking its window anything.
bool closeTopModal() {
    // An open popup such as a menu takes input ahead of the modal window below it, so it has to go
    // first.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return true;
    }
    QWidget* m = QApplication::activeModalWidget();
    if (auto* d = qobject_cast<QDialog*>(m)) {
        // Rejected makes the code waiting in exec see a cancelled dialog.
        d->done(QDialog::Rejected);
        return true;
    }
    if (m) {
        // A modal window that is no QDialog has no result to set; hiding it ends its modality.
        m->hide();
        return true;
    }
    return false;
}

}  // namespace

// Replaces the probe for all runners; with an empty one expect-sql fails at once.
void setSqlProbe(SqlProbe probe) { sqlProbe() = std::move(probe); }

std::chrono::milliseconds tickInterval() {
    // The variable is read once, on the first call. Values from 0 to 1000 are taken: 250 gives 250
    // ms, while 5000 or a text that is no number gives the default of 10 ms.
    static const std::chrono::milliseconds pace = [] {
        bool ok = false;
        const int ms = qEnvironmentVariableIntValue("KORVA_SCRIPT_TICK_MS", &ok);
        return std::chrono::milliseconds(ok && ms >= 0 && ms <= 1000 ? ms : 10);
    }();
    return pace;
}

std::string Result::text() const {
    if (ok) return "ok";
    return "line " + std::to_string(line) + ": " + command + ": " + found;
}

ScriptRunner::ScriptRunner(QObject* parent) : QObject(parent) {}

// Each step arms its successor on a fresh timer before it runs: a step that
// opens a modal loop is still inside its own timer's slot, and Qt does not
// fire a timer again until its slot returns.
void ScriptRunner::schedule() {
    // Keeps at most one timer pending, so stop can call this inside a tick that has already armed
    // the next one.
    if (!scheduled_) {
        scheduled_ = true;
        QTimer::singleShot(tickInterval(), this, [this] {
            // Cleared before tick runs, or the schedule call in tick would arm nothing and the run
            // would stall.
            scheduled_ = false;
            tick();
        });
    }
}

void ScriptRunner::start(const std::string& scriptText) {
    try {
        start(parseScript(scriptText));
    } catch (const ScriptError& e) {
        // A parse error goes the same way as a failed command, so onFinished hears of it too.
        failAtStart(Result{false, e.line(), "(parse)", e.what()});
    }
}

void ScriptRunner::start(std::vector<Command> commands) {
    // What a command does follows its name in the table, however the
    // command was made.
    for (Command& c : commands) {
        const CommandInfo* info = findCommand(c.name);
        // Commands built in code have not passed parseScript, and execute indexes the arguments
        // without checking their number.
        if (!info || c.args.size() < info->minArgs || c.args.size() > info->maxArgs) {
            failAtStart(Result{false, c.line, c.source.empty() ? c.name : c.source,
                               info ? "wrong number of arguments" : "unknown command \"" + c.name + "\""});
            return;
        }
        c.op = info->op;
    }
    commands_ = std::move(commands);
    pc_ = 0;
    leaveOpen_ = false;
    endingSince_.reset();
    // The largest index matches no command, so the first tick sees a new command and sets its
    // start time.
    startedIndex_ = static_cast<std::size_t>(-1);
    depth_ = 0;
    running_ = true;
    stopping_ = false;
    result_ = {};
    // The first command runs from the event loop, after start has returned.
    schedule();
}

void ScriptRunner::startFile(const std::string& path) {
    QFile file(q(path));
    if (!file.open(QIODevice::ReadOnly)) {
        failAtStart(Result{false, 0, "(script)", "cannot read " + path});
        return;
    }
    start(file.readAll().toStdString());
}

// Returns null when no script is named or no application object exists yet. The runner is a child
// of the application object, which deletes it.
ScriptRunner* startFromEnvironment() {
    const QString path = qEnvironmentVariable("KORVA_SCRIPT");
    if (path.isEmpty() || !QCoreApplication::instance()) return nullptr;
    auto* runner = new ScriptRunner(QCoreApplication::instance());
    const QString report = qEnvironmentVariable("KORVA_SCRIPT_REPORT");
    runner->onFinished = [report](const Result& r) {
        const std::string line = r.text() + "\n";
        QFile out(report);
        // The result goes to stderr when no report file is named or it cannot be opened.
        if (!report.isEmpty() && out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(line.c_str());
        else
            std::fputs(line.c_str(), stderr);
    };
    runner->startFile(path.toStdString());
    return runner;
}

// Blocks in a local event loop until the run has reported, while timers and widgets go on working.
// The caller's onFinished is called first and put back afterwards, since the temporary one refers
// to locals of this method.
Result ScriptRunner::run(const std::string& scriptText) {
    QEventLoop loop;
    auto previous = onFinished;
    onFinished = [&](const Result& r) {
        if (previous) previous(r);
        loop.quit();
    };
    start(scriptText);
    // running_ is true here even for a script that failed to parse, because that result is also
    // reported by a later tick.
    if (running_) loop.exec();
    onFinished = previous;
    return result_;
}

// A run that ends before its first command, whatever an earlier run on this
// runner left behind.
void ScriptRunner::failAtStart(Result result) {
    commands_.clear();
    pc_ = 0;
    depth_ = 0;
    // stop ignores a call while this is set, so a value left from an earlier run would swallow the
    // new result.
    stopping_ = false;
    // tick does nothing unless a run is on, so without this the failure would never reach
    // onFinished.
    running_ = true;
    stop(std::move(result));
}

void ScriptRunner::stop(Result result) {
    // The first result stands. Closing windows during the unwinding can make outer commands fail
    // too, and that must not hide the cause.
    if (stopping_) return;
    result_ = std::move(result);
    stopping_ = true;
    schedule();  // the next steps unwind what is still open, then report
}

// The last command has run: what it closed may still be closing, so the
// windows left open get the same settle time as any command.
void ScriptRunner::finishOrWaitForWindows() {
    // With leave-open, or with no openWindows callback set, the script ends as if nothing were
    // open.
    const std::string open = leaveOpen_ || !openWindows ? std::string() : openWindows();
    if (open.empty()) {
        stop(Result{});
        return;
    }
    // Set on the first tick that finds windows open. pc_ stays at the end, so later ticks come
    // back here and measure from the same moment.
    if (!endingSince_) endingSince_ = Clock::now();
    if (Clock::now() - *endingSince_ <= settleTime) return;
    const int line = commands_.empty() ? 0 : commands_.back().line;
    stop(Result{false, line, "(end of script)",
                "windows still open: " + open + " (a script that means to leave them open says leave-open)"});
}

void ScriptRunner::tick() {
    // The tick that reports has already armed one more; that one returns here and arms no other.
    if (!running_) return;
    schedule();
    if (stopping_) {
        // Commands still blocked in a modal loop they opened must return
        // before the run can report; close those windows one by one.
        // After a failure every modal window goes, so that whoever waits
        // on one (the host, a test) gets control back.
        if (depth_ > 0 || (!result_.ok && QApplication::activeModalWidget())) {
            closeTopModal();  // with nothing modal left the frames are unwinding
            return;
        }
        // Cleared before the callback, so a callback that starts another run does not have it
        // switched off afterwards.
        running_ = false;
        if (onFinished) onFinished(result_);
        return;
    }
    if (pc_ >= commands_.size()) {
        finishOrWaitForWindows();
        return;
    }
    // A copy, because nested ticks move pc_ on while execute is still running.
    const std::size_t my = pc_;
    const Command& c = commands_[my];
    // A command tried again keeps its first start time; otherwise its time limit would never be
    // reached.
    if (startedIndex_ != my) {
        startedIndex_ = my;
        startedAt_ = Clock::now();
    }
    pc_ = my + 1;  // a nested loop opened by this command goes on from the next
    ++depth_;
    Outcome o;
    try {
        // An exception becomes a failure of this command, so that depth_ is still lowered below
        // and the run can unwind.
        o = execute(c);
    } catch (const std::exception& e) {
        o = {Status::Fail, e.what()};
    }
    --depth_;
    // A nested tick ended the run while this command was blocked; its own outcome no longer
    // matters.
    if (stopping_) return;
    auto limit = settleTime;
    // The optional second argument of wait is in seconds: 2.5 gives 2500 ms. Without it the limit
    // is 10 seconds.
    if (c.op == Op::Wait)
        limit = std::chrono::milliseconds(c.args.size() > 1 ? static_cast<long>(std::stod(c.args[1]) * 1000) : 10000);
    switch (o.status) {
        case Status::Done: break;
        case Status::Retry:
            // Setting pc_ back to this command makes the next tick try it again, with no waiting
            // inside this one.
            if (Clock::now() - startedAt_ > limit)
                stop(Result{false, c.line, c.source, o.found});
            else
                pc_ = my;
            break;
        case Status::Fail: stop(Result{false, c.line, c.source, o.found}); break;
    }
}

// Looks its target up afresh on every try, so no widget pointer is kept between ticks. Retry
// stands for a state that may still come, Fail for one that waiting would not mend. Actions return
// Done without checking their effect; a later expect does that.
ScriptRunner::Outcome ScriptRunner::execute(const Command& c) {
    const auto& a = c.args;
    const auto done = Outcome{Status::Done, {}};
    auto retry = [](std::string found) { return Outcome{Status::Retry, std::move(found)}; };
    auto fail = [](std::string found) { return Outcome{Status::Fail, std::move(found)}; };

    // Commands that name no component.
    switch (c.op) {
        case Op::Sleep: {
            const auto ms = std::chrono::milliseconds(std::stol(a[0]));
            return Clock::now() - startedAt_ >= ms ? done : retry("");
        }
        case Op::Wait: {
            QWidget* w = findWindow(q(a[0]));
            if (!w || !w->isVisible()) return retry("window " + a[0] + " not shown");
            // Either condition is enough: a modal window counts even while another program has the
            // focus and no window here is active.
            if (!w->isActiveWindow() && QApplication::activeModalWidget() != w)
                return retry("window " + a[0] + " shown but not active");
            return done;
        }
        case Op::ExpectClosed: {
            QWidget* w = findWindow(q(a[0]));
            // Closed means deleted or just hidden.
            return w && w->isVisible() ? retry("window " + a[0] + " still shown") : done;
        }
        case Op::ExpectMessage:
        case Op::Answer: {
            QMessageBox* box = visibleMessage();
            if (!box) return retry("no message box shown");
            // A different text is tried again rather than failed, since the expected box may still
            // follow the present one.
            if (c.op == Op::ExpectMessage)
                return s(box->text()) == a[0] ? done : retry("message \"" + s(box->text()) + "\"");
            const auto button = buttonFromName(q(a[0]));
            if (!button) return fail("unknown button " + a[0]);
            // The button is found by object name, so the caption it shows does not matter.
            auto* b = box->findChild<QAbstractButton*>(buttonName(*button));
            if (!b) return fail("the message box has no button " + a[0]);
            // A box run by exec returns to its caller only after this nested tick has unwound.
            b->click();
            return done;
        }
        case Op::ExpectClipboard: {
            const std::string clip = s(clipboardText());
            return clip == a[0] ? done : retry("clipboard \"" + clip + "\"");
        }
        case Op::ExpectSql: {
            // Waiting would not bring a probe, so this fails at once, whereas a differing value
            // below is queried again on later ticks.
            if (!sqlProbe()) return fail("no database connection installed for scripts");
            const std::string v = sqlProbe()(a[0]);
            return v == a[1] ? done : retry("\"" + v + "\"");
        }
        // Holds for the rest of the run, wherever in the script it stands; the next start clears
        // it.
        case Op::LeaveOpen: leaveOpen_ = true; return done;
        default: break;
    }

    // From here on the first argument names a window or component. One that is missing is waited
    // for, as its window may still be opening.
    const Target t = resolve(a[0]);
    if (!t.object) return retry(t.missing);
    QObject* o = t.object;
    // Null for targets that are no widgets, such as actions, so the cases below test it where they
    // need a control.
    auto* w = qobject_cast<QWidget*>(o);

    switch (c.op) {
        case Op::Click: {
            if (auto* b = qobject_cast<QAbstractButton*>(o)) {
                // click() alone does not move the focus, and the control being left must finish
                // its entry before the button's handler reads the data.
                clickFocus(b);
                b->click();  // does nothing while disabled
                return done;
            }
            if (auto* act = qobject_cast<QAction*>(o)) {
                // A disabled action is passed over and still counts as done, like a disabled
                // button.
                if (act->isEnabled()) act->trigger();
                return done;
            }
            return fail(std::string("cannot click a ") + o->metaObject()->className());
        }
        case Op::DblClick: {
            if (auto* g = gridOf(o)) {
                clickFocus(w);
                g->activateGridRow();
                return done;
            }
            return fail("not a grid");
        }
        case Op::Key: {
            if (!w) return fail("not a control");
            QWidget* dest = focusOn(w);
            // One argument may hold several combinations separated by commas: "Tab, Space" sends
            // two keys.
            const QKeySequence seq = QKeySequence::fromString(normaliseKeys(q(a[1])), QKeySequence::PortableText);
            if (seq.isEmpty() || seq[0].key() == Qt::Key_unknown) return fail("unknown keys " + a[1]);
            for (int i = 0; i < seq.count(); ++i) {
                const QKeyCombination kc = seq[i];
                sendKey(dest, kc.key(), kc.keyboardModifiers(), textFor(kc.key(), kc.keyboardModifiers()));
                // A key may move the focus, as Tab does, and the next one has to follow it.
                dest = QApplication::focusWidget() ? QApplication::focusWidget() : dest;
            }
            return done;
        }
        case Op::Type: {
            if (!w) return fail("not a control");
            QWidget* dest = focusOn(w);
            // Selecting the old text makes the first typed character replace it. An empty argument
            // sends no key and so leaves the text as it was.
            if (auto* e = qobject_cast<QLineEdit*>(dest))
                e->selectAll();
            else if (auto* e = qobject_cast<QTextEdit*>(dest))
                e->selectAll();
            else if (auto* e = qobject_cast<QPlainTextEdit*>(dest))
                e->selectAll();
            for (const QChar ch : q(a[1])) {
                // Letters use the code of their capital: both "a" and "A" send key 65, and Shift
                // and the event text tell them apart.
                int key = ch.toUpper().unicode();
                Qt::KeyboardModifiers mods = ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
                if (ch == QLatin1Char('\n')) {
                    key = Qt::Key_Return;
                    mods = Qt::NoModifier;
                }
                // Chosen again for each character, because a control may open an editor on the
                // first one and hand it the focus. A focus in another window is not followed.
                QWidget* to = QApplication::focusWidget() && QApplication::focusWidget()->window() == w->window()
                                  ? QApplication::focusWidget()
                                  : dest;
                sendKey(to, key, mods, ch == QLatin1Char('\n') ? QStringLiteral("\r") : QString(ch));
            }
            return done;
        }
        case Op::Select: {
            bool isNumber = false;
            // toInt gives 0 for a text that is no number, so isNumber has to be tested before
            // index is used.
            const int index = q(a[1]).toInt(&isNumber);
            if (auto* rg = qobject_cast<RadioGroup*>(o)) {
                if (!isNumber) return fail("item index expected, got " + a[1]);
                clickFocus(rg->itemButton(index));
                rg->selectItem(index);
                return done;
            }
            if (auto* cb = qobject_cast<QComboBox*>(o)) {
                // A combo box is selected by item text, not by index: 2 looks for an item that
                // reads "2".
                const int i = cb->findText(q(a[1]));
                if (i < 0) return fail("no item \"" + a[1] + "\"");
                if (cb->isEnabled()) {
                    clickFocus(cb);
                    cb->setCurrentIndex(i);
                    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the
                    // user, so handlers of that signal are reached by hand.
                    emit cb->activated(i);
                }
                return done;
            }
            if (auto* tab = qobject_cast<QTabWidget*>(o)) {
                // Pages count from 0: with three pages, 0 to 2 are accepted.
                if (!isNumber || index < 0 || index >= tab->count()) return fail("no page " + a[1]);
                if (tab->isEnabled()) tab->setCurrentIndex(index);
                return done;
            }
            return fail(std::string("cannot select on a ") + o->metaObject()->className());
        }
        case Op::Check: {
            auto* b = qobject_cast<QAbstractButton*>(o);
            const auto want = parseBool(a[1]);
            if (!b || !b->isCheckable() || !want) return fail("a check box and 0 or 1 expected");
            clickFocus(b);
            // click() is used instead of setChecked so that the clicked signal fires as for a
            // user, and only if the state has to change.
            if (b->isChecked() != *want) b->click();
            return done;
        }
        case Op::Row: {
            auto* g = gridOf(o);
            if (!g) return fail("not a grid");
            clickFocus(w);
            // A text that does not start with a number makes stoi throw, which tick reports as a
            // failure of this command.
            g->setGridRow(std::stoi(a[1]));
            return done;
        }
        case Op::Cell: {
            auto* g = gridOf(o);
            if (!g) return fail("not a grid");
            clickFocus(w);
            g->editGridCell(q(a[1]), q(a[2]));
            return done;
        }
        case Op::Screenshot:
            if (!w) return fail("not a window");
            // grab renders the widget itself, so windows lying over it do not show. The format is
            // PNG whatever the file name ends in.
            return w->grab().save(q(a[1]), "PNG") ? done : fail("could not write " + a[1]);
        case Op::Expect: {
            const std::string& prop = a[1];
            const PropertyInfo* info = findProperty(prop);
            // parseScript checks this too, but commands built in code do not pass through it.
            if (!info) return fail("unknown property " + prop);
            std::string actual;
            switch (info->property) {
                case Property::Text: actual = s(textOf(o)); break;
                case Property::Caption: actual = s(componentCaption(o)); break;
                case Property::Title: actual = s(w ? w->window()->windowTitle() : componentCaption(o)); break;
                // Targets that are no widgets are asked through their Qt properties; a property
                // they lack reads as false.
                case Property::Enabled: actual = boolText(w ? w->isEnabled() : o->property("enabled").toBool()); break;
                case Property::Visible: actual = boolText(w ? w->isVisible() : o->property("visible").toBool()); break;
                case Property::Checked:
                    if (auto* b = qobject_cast<QAbstractButton*>(o))
                        actual = boolText(b->isChecked());
                    else
                        actual = boolText(o->property("checked").toBool());
                    break;
                case Property::ItemIndex:
                    if (auto* cb = qobject_cast<QComboBox*>(o))
                        actual = std::to_string(cb->currentIndex());
                    else if (auto* tab = qobject_cast<QTabWidget*>(o))
                        actual = std::to_string(tab->currentIndex());
                    else
                        actual = std::to_string(o->property("itemIndex").toInt());
                    break;
                case Property::RowCount: {
                    auto* g = gridOf(o);
                    if (!g) return fail("not a grid");
                    actual = std::to_string(g->gridRowCount());
                    break;
                }
                case Property::Focused:
                    // hasFocus is false while the window is inactive, so the child the window
                    // remembers as its focus counts as well.
                    actual = boolText(w && (w->hasFocus() || w->window()->focusWidget() == w));
                    break;
                case Property::Modal: actual = boolText(w && w->window()->isModal()); break;
                case Property::Cell: {
                    auto* g = gridOf(o);
                    if (!g) return fail("not a grid");
                    // The property text goes on after the name found in the table, and that rest
                    // tells the grid which cell to read.
                    actual = s(g->gridCellText(q(prop.substr(info->name.size()))));
                    break;
                }
            }
            // A mismatch is tried again until the settle time is over, so an expect can follow an
            // action whose effect comes late. The report shows the last value read.
            return actual == a[2] ? done : retry(prop + " is \"" + actual + "\"");
        }
        // Naming these instead of using a default lets the compiler warn when a new Op is not
        // handled here.
        case Op::Wait:
        case Op::Sleep:
        case Op::ExpectClosed:
        case Op::ExpectMessage:
        case Op::Answer:
        case Op::ExpectClipboard:
        case Op::ExpectSql:
        case Op::LeaveOpen: break;  // handled above
    }
    return fail("unknown command");
}

}  // namespace korva::widgets::script
