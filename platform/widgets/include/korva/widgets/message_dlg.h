#pragma once
// The one way a screen asks the user something. The dialog's texts follow the
// active language; a responder hook lets tests answer without a person.

#include <functional>
#include <optional>
#include <stdexcept>

#include <QFlags>
#include <QString>

namespace korva::widgets {

enum class MsgKind { Warning, Error, Information, Confirmation };

enum class MsgButton {
    None = 0,
    Yes = 0x1,
    No = 0x2,
    OK = 0x4,
    Cancel = 0x8,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
};
Q_DECLARE_FLAGS(MsgButtons, MsgButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MsgButtons)

struct MessageRequest {
    QString text;
    MsgKind kind;
    MsgButtons buttons;
};

// Shows a modal message box (object name "MessageDlg") and returns the button
// pressed; MsgButton::Cancel when it was closed otherwise.
MsgButton MessageDlg(const QString& text, MsgKind kind, MsgButtons buttons = MsgButton::OK);

// A responder sees every request first; returning a button answers it
// without showing anything, nullopt lets the dialog show.
using MessageResponder = std::function<std::optional<MsgButton>(const MessageRequest&)>;
void setMessageResponder(MessageResponder responder);

// No window may keep a person in front of it while a database holds a
// transaction open: its write lock would make every other workstation wait.
// With the check on, MessageDlg (answered by a responder or not) and
// Form::showModal refuse with TransactionOpenError instead of showing
// anything. It is on in debug builds, when the environment variable
// KORVA_CHECK_TRANSACTIONS is 1, and wherever a program turns it on (tests).
class TransactionOpenError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};
void setRefuseWhileInTransaction(bool on);
bool refusesWhileInTransaction();
// Throws TransactionOpenError, naming WHAT was to be shown, when the check
// is on and a transaction is open.
void checkNoTransactionOpen(const QString& what);

// Object name of a button of the dialog, as scripts name it: "Yes", "OK"...
QString buttonName(MsgButton button);
std::optional<MsgButton> buttonFromName(const QString& name);  // case-insensitive

// Waiting cursor for the lifetime of the object.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

void setClipboardText(const QString& text);
QString clipboardText();

}  // namespace korva::widgets
