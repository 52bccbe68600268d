#include "korva/shell/script_session.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include "korva/dataset/query.h"
#include "korva/widgets/application.h"
#include "korva/widgets/form.h"
#include "korva/widgets/script/script_runner.h"

namespace korva::shell {

namespace {

using korva::widgets::script::Result;
using korva::widgets::script::ScriptRunner;

bool isLibraryWindow(const QWidget* w) {
    auto& app = korva::widgets::Application::instance();
    if (!app.hasMainWindow()) return false;
    const QWidget* main = app.mainWindow();
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p == main) return w != main;
    return false;
}

// The library's windows still shown, by name, for a script that has ended.
std::string openLibraryWindows() {
    std::string names;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && isLibraryWindow(w)) names += (names.empty() ? "" : ", ") + w->objectName().toStdString();
    return names;
}

bool libraryWindowOpen() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && isLibraryWindow(w)) return true;
    return false;
}

// A script owns the session it drives: what it leaves open (after a failure,
// or when it said leave-open) is closed, the modal windows innermost first,
// without asking them anything.
void closeLibraryWindows() {
    while (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        if (!isLibraryWindow(modal)) break;
        modal->done(QDialog::Rejected);
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!isLibraryWindow(w)) continue;
        // A modal form closed while it was still being shown (its show
        // handlers let events through) hides before its loop has started,
        // and that loop would then wait for ever: show it and end it again.
        auto* form = qobject_cast<korva::widgets::Form*>(w);
        if (form && form->isModal() && !form->isVisible()) {
            form->show();
            form->done(QDialog::Rejected);
        } else if (w->isVisible()) {
            w->hide();
        }
    }
}

// Once the script has ended, a library window that shows up afterwards
// (the host may open the screen only after a script that failed at once) is
// closed as soon as it is there.
class LateWindowCloser : public QObject {
public:
    LateWindowCloser() {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [] { closeLibraryWindows(); });
        timer->start(2 * korva::widgets::script::tickInterval());
    }
};

struct Session {
    QPointer<ScriptRunner> runner;
    QPointer<LateWindowCloser> closer;
    Result result;
    bool finished = false;
};

Session& session() {
    static Session s;
    return s;
}

std::string probe(const std::string& sql) {
    korva::dataset::Query q("Data_Base");
    q.setSql(sql);
    q.open();
    return q.isEmpty() || q.fieldCount() == 0 ? std::string() : q.field(0).asString();
}

void runUntil(const std::function<bool()>& done) {
    if (done()) return;
    QEventLoop loop;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    timer.start(2 * korva::widgets::script::tickInterval());
    loop.exec();
}

}  // namespace

void startScript(const std::string& text) {
    abandonScript();
    korva::widgets::Application::instance().mainWindow();  // Qt, if nobody started it yet
    korva::widgets::script::setSqlProbe(probe);
    auto& s = session();
    s.finished = false;
    s.result = {};
    s.runner = new ScriptRunner;
    s.runner->openWindows = openLibraryWindows;
    s.runner->onFinished = [](const Result& r) {
        session().result = r;
        session().finished = true;
        session().closer = new LateWindowCloser;
        closeLibraryWindows();
    };
    s.runner->start(text);
}

void runWindows() {
    runUntil([] {
        const auto& s = session();
        return !libraryWindowOpen() && (!s.runner || s.finished);
    });
}

bool finishScript(std::string& report) {
    auto& s = session();
    report.clear();
    if (!s.runner) return true;
    runUntil([&s] { return s.finished; });
    const Result result = s.result;
    abandonScript();
    if (!result.ok) report = result.text();
    return result.ok;
}

void abandonScript() {
    auto& s = session();
    delete s.runner.data();
    delete s.closer.data();
    s.finished = false;
    korva::widgets::script::setSqlProbe(nullptr);
}

}  // namespace korva::shell
