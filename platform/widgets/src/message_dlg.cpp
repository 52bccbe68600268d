/*
 * Asks the user a question in a modal box and returns the button chosen, after making sure no
 * transaction stays open during the wait. A request passes the transaction check, then an optional
 * responder that may answer in the user's place, and only then becomes a QMessageBox with
 * translated captions. One button table drives the names, roles and order of creation. The wait
 * cursor and clipboard helpers stand apart from this path.
 */
#include "korva/widgets/message_dlg.h"

#include <cstdlib>
#include <cstring>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "korva/dataset/database.h"
#include "korva/widgets/application.h"
#include "korva/widgets/translation.h"

namespace korva::widgets {

namespace {

// Returns a reference so that the setter can change the flag. Builds with NDEBUG start with it off
// unless the environment variable is exactly "1", read once at the first call; other builds start
// with it on.
bool& refuseWhileInTransaction() {
#ifdef NDEBUG
    static bool on = [] {
        const char* v = std::getenv("KORVA_CHECK_TRANSACTIONS");
        return v && std::strcmp(v, "1") == 0;
    }();
#else
    static bool on = true;
#endif
    return on;
}

MessageResponder& responder() {
    static MessageResponder r;
    return r;
}

struct ButtonInfo {
    MsgButton button;
    const char* name;
    QMessageBox::ButtonRole role;
};

// The order matters: MessageDlg() makes the first requested entry the default button. The names
// serve as caption keys, object names and the words buttonFromName() accepts, so renaming one
// changes all three.
constexpr ButtonInfo kButtons[] = {
    {MsgButton::Yes, "Yes", QMessageBox::YesRole},          {MsgButton::No, "No", QMessageBox::NoRole},
    {MsgButton::OK, "OK", QMessageBox::AcceptRole},         {MsgButton::Cancel, "Cancel", QMessageBox::RejectRole},
    {MsgButton::Abort, "Abort", QMessageBox::RejectRole},   {MsgButton::Retry, "Retry", QMessageBox::AcceptRole},
    {MsgButton::Ignore, "Ignore", QMessageBox::AcceptRole},
};

QString titleKey(MsgKind kind) {
    switch (kind) {
        case MsgKind::Warning: return QStringLiteral("Warning");
        case MsgKind::Error: return QStringLiteral("Error");
        case MsgKind::Information: return QStringLiteral("Information");
        case MsgKind::Confirmation: return QStringLiteral("Confirm");
    }
    return {};
}

QMessageBox::Icon iconOf(MsgKind kind) {
    switch (kind) {
        case MsgKind::Warning: return QMessageBox::Warning;
        case MsgKind::Error: return QMessageBox::Critical;
        case MsgKind::Information: return QMessageBox::Information;
        case MsgKind::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

QString buttonName(MsgButton button) {
    for (const auto& b : kButtons)
        if (b.button == button) return QString::fromLatin1(b.name);
    return {};
}

std::optional<MsgButton> buttonFromName(const QString& name) {
    for (const auto& b : kButtons)
        if (name.compare(QLatin1String(b.name), Qt::CaseInsensitive) == 0) return b.button;
    return std::nullopt;
}

void setMessageResponder(MessageResponder r) { responder() = std::move(r); }

void setRefuseWhileInTransaction(bool on) { refuseWhileInTransaction() = on; }
bool refusesWhileInTransaction() { return refuseWhileInTransaction(); }

void checkNoTransactionOpen(const QString& what) {
    // Lists read so far stay readable without a transaction held for them.
    korva::dataset::Database::endReadTransactions();
    // The flag governs only the refusal: read transactions have been ended by now even when it is
    // off. Form::showModal() comes through here as well.
    if (!refuseWhileInTransaction()) return;
    const std::vector<std::string> open = korva::dataset::Database::withOpenTransaction();
    if (open.empty()) return;
    std::string names;
    for (const std::string& n : open) names += (names.empty() ? "" : ", ") + n;
    throw TransactionOpenError("\"" + what.toStdString() +
                               "\" would wait for a person while a transaction is open on " + names +
                               ": finish or roll back the transaction before showing it");
}

MsgButton MessageDlg(const QString& text, MsgKind kind, MsgButtons buttons) {
    if (!buttons) buttons = MsgButton::OK;
    checkNoTransactionOpen(text);
    // Asked after the transaction check, so an automatic answer does not hide an open transaction.
    // A responder that returns no value lets the real box appear.
    if (const auto& r = responder()) {
        if (auto answer = r(MessageRequest{text, kind, buttons})) return *answer;
    }

    const LanguageDispatcher& lang = Application::instance().languages();
    // Over the window the person is working in, as Qt centres a dialog on its
    // parent; with none active, parentless, which Qt centres on the screen.
    // (Over the hidden main window every box sat at the screen's top left.)
    // On the heap: the window it is shown over may go while it is up.
    QPointer<QMessageBox> box(new QMessageBox(QApplication::activeWindow()));
    // Holds the QPointer by reference, so if the parent window deleted the box meanwhile it sees
    // null and deletes nothing. It also frees the box when a later step throws.
    struct Free {
        QPointer<QMessageBox>& box;
        ~Free() { delete box.data(); }
    } free{box};
    box->setObjectName(QStringLiteral("MessageDlg"));
    box->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    box->setWindowTitle(lang.messageCaption(titleKey(kind)).remove(QLatin1Char('&')));
    box->setIcon(iconOf(kind));
    // Keeps text with markup characters, such as "a < b", from being read as rich text.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);

    QAbstractButton* first = nullptr;
    // Abort, Retry and Ignore set none of the three candidates below; Qt then picks the escape
    // button itself, here Abort, the only one with RejectRole.
    QAbstractButton* escape = nullptr;
    QAbstractButton* no = nullptr;
    QAbstractButton* ok = nullptr;
    for (const auto& b : kButtons) {
        if (!buttons.testFlag(b.button)) continue;
        QPushButton* pb = box->addButton(lang.messageCaption(QString::fromLatin1(b.name)), b.role);
        pb->setObjectName(QString::fromLatin1(b.name));
        // Carries the answer back from the clicked button, since its caption is translated and
        // cannot identify it.
        pb->setProperty("korvaButton", static_cast<int>(b.button));
        if (!first) first = pb;
        if (b.button == MsgButton::Cancel) escape = pb;
        if (b.button == MsgButton::No) no = pb;
        if (b.button == MsgButton::OK) ok = pb;
    }
    // Escape answers Cancel, or No, or OK, as the original dialogs did.
    box->setEscapeButton(escape ? escape : no ? no : ok);
    // First in table order, which need not be first on screen, as Qt arranges buttons by role. Yes
    // with No makes Yes the default.
    if (auto* pb = qobject_cast<QPushButton*>(first)) box->setDefaultButton(pb);
    box->exec();
    // The box went away with its parent, so there is no clicked button to ask. Cancel is returned
    // even if it was not offered.
    if (!box) return MsgButton::Cancel;
    if (QAbstractButton* clicked = box->clickedButton())
        return static_cast<MsgButton>(clicked->property("korvaButton").toInt());
    return MsgButton::Cancel;
}

// Qt stacks override cursors, so nested scopes work as long as each constructor is matched by its
// destructor.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

void setClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }
QString clipboardText() { return QGuiApplication::clipboard()->text(); }

}  // namespace korva::widgets
