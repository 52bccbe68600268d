#pragma once
// Driving real windows from a test: letting events run, keys to a control,
// running code once a modal window is up, answering message boxes.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "korva/widgets/message_dlg.h"

namespace korva::testsupport {

// Lets posted events and timers run.
inline void pump(int rounds = 3) {
    for (int i = 0; i < rounds; ++i) QApplication::processEvents();
}

// The labels of W whose text's ink reaches their right edge, as a person
// would see them clipped (one line, left-aligned labels), by object name. The
// ink's box is whole pixels; its smoothed edge needs one more.
inline std::vector<std::string> clippedLabels(const QWidget* w) {
    std::vector<std::string> out;
    for (const QLabel* l : w->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(w) || l->wordWrap() || l->text().isEmpty() || !(l->alignment() & Qt::AlignLeft)) continue;
        QString plain = l->text();
        plain.remove(QLatin1Char('&'));
        const QRect ink = QFontMetrics(l->font()).tightBoundingRect(plain);
        if (l->contentsRect().left() + ink.right() + 2 > l->width()) out.push_back(l->objectName().toStdString());
    }
    return out;
}

// A key as the keyboard sends it to W (the library's key router sees it first).
inline void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QString t = text;
    if (t.isEmpty() && key == Qt::Key_Return) t = QStringLiteral("\r");
    if (t.isEmpty() && key == Qt::Key_Escape) t = QString(QChar(27));
    QKeyEvent down(QEvent::KeyPress, key, mods, t);
    QApplication::sendEvent(w, &down);
}

// Gives W the focus in its (active) window and sends it a key.
inline void focusAndPress(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    w->window()->activateWindow();
    QApplication::setActiveWindow(w->window());
    w->setFocus();
    press(w, key, mods, text);
}

// Runs STEP once the event loop of a modal window is running.
inline void whenShown(std::function<void()> step) { QTimer::singleShot(0, std::move(step)); }

// Answers message boxes from a queue of buttons; when the queue runs out,
// FALLBACK decides (OK for every box unless told otherwise). Every request
// is kept in `seen`.
class Answers {
public:
    using Fallback = std::function<korva::widgets::MsgButton(const korva::widgets::MessageRequest&)>;

    explicit Answers(std::vector<korva::widgets::MsgButton> queue = {}, Fallback fallback = {})
        : queue_(std::move(queue)), fallback_(std::move(fallback)) {
        korva::widgets::setMessageResponder(
            [this](const korva::widgets::MessageRequest& r) -> std::optional<korva::widgets::MsgButton> {
                seen.push_back(r);
                if (next_ < queue_.size()) return queue_[next_++];
                return fallback_ ? fallback_(r) : korva::widgets::MsgButton::OK;
            });
    }
    ~Answers() { korva::widgets::setMessageResponder(nullptr); }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& r : seen) out.push_back(r.text.toStdString());
        return out;
    }

    std::vector<korva::widgets::MessageRequest> seen;

private:
    std::vector<korva::widgets::MsgButton> queue_;
    std::size_t next_ = 0;
    Fallback fallback_;
};

// Answers every message box with one button.
inline Answers::Fallback always(korva::widgets::MsgButton answer) {
    return [answer](const korva::widgets::MessageRequest&) { return answer; };
}

}  // namespace korva::testsupport

#include <QDir>
#include <QFile>
#include <QCoreApplication>

#include "korva/widgets/data/grid_layouts.h"

namespace korva::testsupport {

// The grids remember column widths in the user's config folder; a test
// program keeps them in a file of its own, gone when it ends, so that one
// test's widths never reach another test or the person running them.
class IsolatedGridLayouts {
public:
    IsolatedGridLayouts()
        : path_(QDir::temp().filePath(
              QStringLiteral("korva-grid-layouts-%1.ini").arg(QCoreApplication::applicationPid()))) {
        QFile::remove(path_);
        korva::widgets::GridLayouts::setFile(path_);
    }
    ~IsolatedGridLayouts() { QFile::remove(path_); }

private:
    QString path_;
};

}  // namespace korva::testsupport

#include "korva/widgets/application.h"
#include "korva/widgets/translation.h"

namespace korva::testsupport {

// The session's language for one test: set now, back to Portuguese at the
// end of the scope.
class SessionLanguage {
public:
    explicit SessionLanguage(korva::widgets::Language lang) {
        korva::widgets::Application::instance().languages().setActive(lang);
    }
    ~SessionLanguage() {
        korva::widgets::Application::instance().languages().setActive(korva::widgets::Language::Portuguese);
    }
    SessionLanguage(const SessionLanguage&) = delete;
    SessionLanguage& operator=(const SessionLanguage&) = delete;
};

}  // namespace korva::testsupport
