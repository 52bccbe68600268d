#pragma once
// The library's own application object. The host may or may not run Qt
// itself: when it already has a QApplication we share it, otherwise we create
// one and own it. Everything the library shows hangs off a hidden main window
// so that closing a library window never ends the host's event loop.

#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include <QPointer>
#include <QWidget>

class QApplication;

namespace korva::widgets {

class LanguageDispatcher;
struct Texts;

class Application {
public:
    using ExceptionHandler = std::function<void(const std::exception&)>;

    static Application& instance();

    // Frees the hidden main window (and every form it owns) and a
    // QApplication we created. The singleton can be used again afterwards.
    void shutdown();

    bool ownsQApplication() const { return ownedApp_ != nullptr; }

    // Hidden window that owns the library's forms; created on first use.
    QWidget* mainWindow();
    bool hasMainWindow() const { return !mainWindow_.isNull(); }

    // Form factory: constructs F(args..., owner = main window) and runs its
    // creation event. Forms made with plain `new` skip OnCreate.
    template <typename F, typename... A>
    F* createForm(A&&... args) {
        auto* form = new F(std::forward<A>(args)..., mainWindow());
        form->doCreate();
        return form;
    }

    // The handler that sees every exception leaving one of our event
    // handlers, except korva::Abort. Without one, the message goes to a
    // plain message box.
    void setExceptionHandler(ExceptionHandler handler) { handler_ = std::move(handler); }
    const ExceptionHandler& exceptionHandler() const { return handler_; }
    // A list whose reading was interrupted is read again instead (unless
    // REREAD_LISTS is false), its error shown only when nothing could be.
    void handleException(std::exception_ptr error, bool rereadLists = true) noexcept;

    LanguageDispatcher& languages();
    // TEXTS in the session's active language.
    QString inActiveLanguage(const Texts& texts);

private:
    Application();
    ~Application() = delete;  // lives for the whole process; see shutdown()
    void installKeyRouter();
    void report(const std::exception& e);  // to the handler, or a plain message box

    std::unique_ptr<QApplication> ownedApp_;
    QPointer<QWidget> mainWindow_;
    ExceptionHandler handler_;
    std::unique_ptr<LanguageDispatcher> languages_;
    QPointer<QObject> keyRouter_;
    bool inHandler_ = false;
    bool showingConnectionLoss_ = false;  // what the handler shows says the server is gone
};

}  // namespace korva::widgets
