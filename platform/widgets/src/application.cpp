#include "korva/widgets/application.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QTabWidget>
#include <QPointer>
#include <QTimer>

#include "korva/dataset/abort.h"
#include "korva/dataset/database.h"
#include "korva/dataset/errors.h"
#include "interrupted_lists.h"
#include "korva/widgets/controls.h"
#include "korva/widgets/form.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"
#include "korva/widgets/translation.h"

namespace korva::widgets {

namespace {

// Ctrl+Tab / Ctrl+Shift+Tab and Ctrl+PgDn / Ctrl+PgUp turn the pages of the
// page control the focus is in, from wherever in it the focus is (a grid or
// a cell editor included), and put the focus on the page shown.
bool switchPage(QWidget* target, const QKeyEvent* key) {
    if (!(key->modifiers() & Qt::ControlModifier) || (key->modifiers() & Qt::AltModifier)) return false;
    int step = 0;
    switch (key->key()) {
        case Qt::Key_Tab: step = key->modifiers() & Qt::ShiftModifier ? -1 : 1; break;
        case Qt::Key_Backtab: step = -1; break;
        case Qt::Key_PageDown: step = 1; break;
        case Qt::Key_PageUp: step = -1; break;
        default: return false;
    }
    QTabWidget* pages = nullptr;
    for (QWidget* w = target; w && !w->isWindow(); w = w->parentWidget())
        if ((pages = qobject_cast<QTabWidget*>(w))) break;
    if (!pages || pages->count() < 2) return false;
    const int from = pages->currentIndex();
    int to = from;
    do to = (to + step + pages->count()) % pages->count();
    while (to != from && !pages->isTabEnabled(to));
    if (to == from) return true;
    pages->setCurrentIndex(to);
    if (QWidget* page = pages->currentWidget()) {
        QWidget* first = page;
        // The first control of the page, in tab order, that takes the focus
        // by Tab (the window's tab order may run through other controls
        // between the page and its children).
        for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
            if (page->isAncestorOf(w) && w->isVisibleTo(page) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                first = w;
                break;
            }
        }
        first->setFocus(Qt::TabFocusReason);
    }
    return true;
}

// Shift+F10 opens the context menu of the focused control, as the Menu key
// does: at the current cell of a grid, else in the middle of the control.
bool openContextMenu(QWidget* target, const QKeyEvent* key) {
    if (key->key() != Qt::Key_F10 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier) return false;
    QWidget* receiver = target;
    QPoint pos = target->rect().center();
    if (auto* view = qobject_cast<QAbstractItemView*>(target)) {
        receiver = view->viewport();
        const QRect cell = view->visualRect(view->currentIndex());
        pos = cell.isValid() ? cell.center() : receiver->rect().center();
    } else if (auto* area = qobject_cast<QAbstractScrollArea*>(target)) {
        receiver = area->viewport();
        pos = receiver->rect().center();
    }
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, pos, receiver->mapToGlobal(pos), key->modifiers());
    QCoreApplication::sendEvent(receiver, &menu);
    return true;
}

// Sees every key on its way to a control of one of our windows: first the
// popup menus from the focused control up to its window (shortcuts), then the
// form's key preview. Qt delivers the same event again to each parent, so only
// the first delivery (to the focus) is looked at.
class KeyRouter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* target = qobject_cast<QWidget*>(watched);
        if (!target) return false;
        // The same event travels on to the parents when the control ignores
        // it; it has been routed already.
        const bool propagated = event == lastEvent_ && lastTarget_ && target == lastTarget_->parentWidget();
        lastEvent_ = event;
        lastTarget_ = target;
        if (propagated) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        bool handled = false;
        runGuarded([&] { handled = route(target, key); });
        return handled;
    }

private:
    const QEvent* lastEvent_ = nullptr;
    QPointer<QWidget> lastTarget_;

    static bool route(QWidget* target, QKeyEvent* key) {
        if (switchPage(target, key) || openContextMenu(target, key)) return true;
        const QKeySequence seq = keySequenceOf(key);
        if (!seq.isEmpty()) {
            for (QWidget* w = target; w; w = w->parentWidget()) {
                if (auto* menu = PopupMenu::of(w); menu && menu->dispatchShortcut(seq)) return true;
                if (w->isWindow()) break;
            }
        }
        if (auto* form = qobject_cast<Form*>(target->window()); form && form->keyPreview) return form->previewKey(key);
        return false;
    }
};

}  // namespace

void routeCurrentException() noexcept { Application::instance().handleException(std::current_exception()); }

Application& Application::instance() {
    static Application* app = new Application;
    return *app;
}

Application::Application() : languages_(std::make_unique<LanguageDispatcher>()) {
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "korva";
        static char* argv[] = {name, nullptr};
        ownedApp_ = std::make_unique<QApplication>(argc, argv);
    }
    installKeyRouter();
}

void Application::installKeyRouter() {
    if (keyRouter_ || !QCoreApplication::instance()) return;
    keyRouter_ = new KeyRouter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(keyRouter_);
    // A list opened and left waiting for the person in front of it keeps no
    // transaction open on the server for longer than this.
    auto* idleReads = new QTimer(keyRouter_);
    idleReads->setInterval(1000);
    QObject::connect(idleReads, &QTimer::timeout,
                     [] { runGuarded([] { korva::dataset::Database::endReadTransactions(); }); });
    idleReads->start();
}

void Application::shutdown() {
    delete mainWindow_.data();
    if (keyRouter_) {
        QCoreApplication::instance()->removeEventFilter(keyRouter_);
        delete keyRouter_.data();
    }
    ownedApp_.reset();
}

QWidget* Application::mainWindow() {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "korva";
        static char* argv[] = {name, nullptr};
        ownedApp_ = std::make_unique<QApplication>(argc, argv);
    }
    installKeyRouter();
    if (!mainWindow_) {
        mainWindow_ = new QWidget;
        mainWindow_->setObjectName("KorvaApplication");
        mainWindow_->setAttribute(Qt::WA_DontShowOnScreen);
    }
    return mainWindow_;
}

void Application::handleException(std::exception_ptr error, bool rereadLists) noexcept {
    try {
        try {
            std::rethrow_exception(error);
        } catch (const korva::Abort&) {
            return;  // the user has been told already
        } catch (const korva::dataset::DatabaseError& e) {
            if (rereadLists && e.nativeCode() == korva::dataset::kReadInterruptedCode &&
                detail::rereadListsLater(error))
                return;
            report(e);
        } catch (const std::exception& e) {
            report(e);
        } catch (...) {
            MessageDlg(QStringLiteral("Erro desconhecido."), MsgKind::Error, MsgButton::OK);
        }
    } catch (const korva::Abort&) {
    } catch (const std::exception& e) {
        // The handler itself failed: show that failure plainly, once.
        try {
            MessageDlg(QString::fromUtf8(e.what()), MsgKind::Error, MsgButton::OK);
        } catch (...) {}
    } catch (...) {}
}

void Application::report(const std::exception& e) {
    // A handler whose own window raises again must not recurse forever.
    if (handler_ && !inHandler_) {
        inHandler_ = true;
        showingConnectionLoss_ = korva::dataset::isConnectionLoss(e);
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{inHandler_};
        handler_(e);
    } else if (inHandler_ && showingConnectionLoss_ && korva::dataset::isConnectionLoss(e)) {
        // The window on screen already says the server is gone; a list behind
        // it that repaints meets the same loss. The next action after the
        // window closes meets it again while the server is still away.
        return;
    } else {
        MessageDlg(QString::fromUtf8(e.what()), MsgKind::Error, MsgButton::OK);
    }
}

LanguageDispatcher& Application::languages() { return *languages_; }

QString Application::inActiveLanguage(const Texts& texts) { return texts.in(languages_->active()); }

}  // namespace korva::widgets
