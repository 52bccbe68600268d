#include "korva/widgets/form.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>

#include "korva/widgets/application.h"
#include "korva/widgets/deferred_build.h"
#include "korva/widgets/guard.h"
#include "korva/widgets/message_dlg.h"

namespace korva::widgets {

QObject* findComponent(const QObject* window, const QString& name) {
    ensureBuilt(window);
    const QObjectList& children = window->children();
    for (QObject* c : children)
        if (c->objectName() == name) return c;
    for (QObject* c : children) {
        if (qobject_cast<QDialog*>(c)) continue;
        if (QObject* found = findComponent(c, name)) return found;
    }
    return nullptr;
}

Form::Form(QWidget* owner) : QDialog(owner ? owner : Application::instance().mainWindow()) {
    // A form is a window of its own even though the application owns it.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
}

Form::~Form() {
    // OnDestroy should run while the whole form still exists: release()
    // takes care of that (see event()). Deleted directly, the derived part is
    // already gone here, so the handler is dropped rather than run on it.
    OnDestroy = nullptr;
}

void Form::free() {
    if (auto handler = std::exchange(OnDestroy, nullptr)) runGuarded(handler);
    delete this;
}

void Form::doCreate() {
    // Not an event-loop boundary: a failing OnCreate fails the creation.
    if (OnCreate) OnCreate();
}

int Form::showModal() {
    checkNoTransactionOpen(objectName());
    modalResult_ = mrNone;
    inModal_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{inModal_};
    exec();
    return modalResult_;
}

void Form::showForm() {
    show();
    raise();
    activateWindow();
}

bool Form::closeForm() {
    if (closing_) return false;
    return close();
}

void Form::setModalResult(int result) {
    modalResult_ = result;
    if (inModal_ && result != mrNone && !closeForm()) modalResult_ = mrNone;
}

void Form::setVisible(bool visible) {
    // Not on Polish: Qt polishes every widget, hidden windows included, on
    // the first pass of the event loop after it was made.
    if (visible) ensureBuilt(this);
    QDialog::setVisible(visible);
}

void Form::accept() { setModalResult(mrOk); }

void Form::reject() {
    if (inModal_)
        setModalResult(mrCancel);
    else
        closeForm();
}

void Form::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->ignore();
        return;
    }
    closing_ = true;
    bool canClose = true;
    CloseAction action = CloseAction::Hide;
    const bool ok = runGuarded([&] {
        if (OnCloseQuery) OnCloseQuery(canClose);
        if (canClose && OnClose) OnClose(action);
    });
    closing_ = false;
    if (!ok || !canClose || action == CloseAction::None) {
        event->ignore();
        if (inModal_) modalResult_ = mrNone;
        return;
    }
    event->accept();
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    if (inModal_)
        QDialog::done(modalResult_);
    else
        hide();
    if (action == CloseAction::Free) deleteLater();
}

void Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous() && OnShow) runGuarded(OnShow);
}

bool Form::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate:
            // The window system may report it late, after the form was closed.
            if (OnActivate && isVisible()) runGuarded(OnActivate);
            break;
        case QEvent::DeferredDelete:
            if (auto handler = std::exchange(OnDestroy, nullptr)) runGuarded(handler);
            break;
        default: break;
    }
    return QDialog::event(event);
}

bool Form::runKeyEvents(QKeyEvent* event) {
    bool swallowed = false;
    const bool ok = runGuarded([&] {
        if (OnKeyDown) {
            int key = event->key();
            OnKeyDown(key, event->modifiers());
            if (key == 0) {
                swallowed = true;
                return;
            }
        }
        if (OnKeyPress && !event->text().isEmpty()) {
            QChar ch = event->text().at(0);
            OnKeyPress(ch);
            swallowed = ch.isNull();
        }
    });
    return swallowed || !ok;
}

bool Form::previewKey(QKeyEvent* event) { return runKeyEvents(event); }

void Form::keyPressEvent(QKeyEvent* event) {
    if (!keyPreview && runKeyEvents(event)) return;
    if (closesOnEscape && event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        reject();
        return;
    }
    // Skip QDialog's handling: Escape and Enter do only what the screen's
    // menus and handlers say, as on the original screens.
    QWidget::keyPressEvent(event);
}

void Form::setTabOrder(std::initializer_list<QWidget*> controls) {
    QWidget* previous = nullptr;
    for (QWidget* w : controls) {
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

}  // namespace korva::widgets
