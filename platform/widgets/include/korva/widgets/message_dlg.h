#pragma once
// The one way a screen asks the user something. The dialog's texts follow the
// active language; a responder hook lets tests answer without a person.

#include <functional>
#include <optional>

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
