#pragma once
// Base of every window of the library. Events are std::function members that
// a screen assigns (a descendant that extends its base's handler keeps the
// old one and calls it first). Every event runs guarded: an exception leaving
// it is routed to the application's handler, never into Qt.

#include <functional>
#include <initializer_list>
#include <stdexcept>

#include <QDialog>
#include <QString>

namespace korva::widgets {

enum ModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

enum class CloseAction { None, Hide, Free };

// A component of a window by object name, not looking into the other
// windows (dialogs, forms) it owns; null when there is none.
QObject* findComponent(const QObject* window, const QString& name);

class Form : public QDialog {
    Q_OBJECT
public:
    explicit Form(QWidget* owner = nullptr);  // null: the application's main window
    ~Form() override;

    // Runs OnCreate; the factory (Application::createForm) calls it once.
    void doCreate();

    // Modal show: returns when the form closes; the result is ModalResult.
    int showModal();
    bool isModal() const { return inModal_; }
    // Non-modal show.
    void showForm();
    // Close sequence: OnCloseQuery (may refuse), OnClose (sets the action).
    // Returns true when the form closed.
    bool closeForm();
    // Frees the form once the current event has been handled (OnDestroy
    // runs then). free() runs OnDestroy and deletes at once. A form deleted
    // any other way (plain delete, its owner's deletion) skips OnDestroy,
    // because its derived part is gone by the time ~Form runs.
    void release() { deleteLater(); }
    void free();

    int modalResult() const { return modalResult_; }
    // In a modal show a result other than mrNone starts the close sequence.
    void setModalResult(int result);

    QString caption() const { return windowTitle(); }
    void setCaption(const QString& text) { setWindowTitle(text); }

    bool keyPreview = false;
    // A small window of its own: Escape that no control took leaves it, as
    // its close button does (a modal one with mrCancel).
    bool closesOnEscape = false;

    // Named components: find one by object name, or throw naming it.
    template <typename T = QObject>
    T* component(const QString& name) const {
        auto* c = qobject_cast<T*>(findComponent(this, name));
        if (!c)
            throw std::runtime_error("Componente \"" + name.toStdString() + "\" não existe em " +
                                     objectName().toStdString());
        return c;
    }
    // Creates a child component with its object name.
    template <typename T, typename... A>
    T* make(QWidget* parent, const QString& name, A&&... args) {
        auto* c = new T(std::forward<A>(args)..., parent ? parent : this);
        c->setObjectName(name);
        return c;
    }

    // Tab order over the listed controls, first to last.
    static void setTabOrder(std::initializer_list<QWidget*> controls);
    using QDialog::setTabOrder;
    // Moves the focus as Tab would (used for Enter between fields).
    void selectNext(bool forward = true) { focusNextPrevChild(forward); }

    std::function<void()> OnCreate, OnShow, OnActivate, OnDestroy;
    std::function<void(CloseAction&)> OnClose;
    std::function<void(bool& canClose)> OnCloseQuery;
    // Set key to 0 to swallow it.
    std::function<void(int& key, Qt::KeyboardModifiers)> OnKeyDown;
    // Set key to QChar() to swallow it.
    std::function<void(QChar& key)> OnKeyPress;

    // The key router calls this for keys on their way to a control of a
    // key-preview form; true when the form swallowed the key.
    bool previewKey(QKeyEvent* event);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

public Q_SLOTS:
    // A form that makes its components lazily makes them here, before it is
    // first shown, so that they are laid out and shown with it.
    void setVisible(bool visible) override;
    void accept() override;
    void reject() override;

private:
    bool runKeyEvents(QKeyEvent* event);

    int modalResult_ = mrNone;
    bool inModal_ = false;
    bool closing_ = false;
};

}  // namespace korva::widgets
