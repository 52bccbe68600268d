/*
 * Holds the script language as two constant arrays, one row per command and one per property, and
 * answers lookups by scanning them from the top. Script text comes in through findCommand and
 * findProperty, which return null for a name they don't know; code that already has an Op goes
 * through commandInfo, which throws instead. scriptReference walks the same arrays, so their row
 * order is also the order of the printed reference. Nothing here changes after start-up, and the
 * pointers, references and spans handed out stay valid for the whole run.
 */
#include "korva/widgets/script/commands.h"

#include <algorithm>
#include <stdexcept>

namespace korva::widgets::script {

namespace {

// Targets are WINDOW (a top-level window by object name) or WINDOW.COMPONENT.
constexpr CommandInfo kCommands[] = {
    {Op::Wait, "wait", 1, 2, "WINDOW [SECONDS]",
     "Waits until the window is shown and active (default 10 s, else the given seconds)."},
    {Op::Click, "click", 1, 1, "TARGET",
     "Clicks a button or triggers a menu item, as the mouse does (nothing happens while it is disabled)."},
    {Op::DblClick, "dblclick", 1, 1, "GRID", "Double-clicks the grid's current row."},
    {Op::Key, "key", 2, 2, "TARGET KEYS",
     "Sends keys to the control after giving it the focus: `Return`, `Escape`, `Ins`, `Del`, `F3`, `Ctrl+S`, "
     "`Alt+F4`, ... (comma-separated for a sequence)."},
    {Op::Type, "type", 2, 2, "TARGET TEXT", "Selects the control's text and types over it, key by key."},
    {Op::Select, "select", 2, 2, "TARGET ITEM",
     "Chooses an item: a radio group's index, a combo box's text or a page control's page index."},
    {Op::Check, "check", 2, 2, "TARGET STATE",
     "Sets a check box to STATE (`1` or `0`, `true` or `false`), clicking it when it differs."},
    {Op::Row, "row", 2, 2, "GRID INDEX",
     "Makes the grid's row INDEX (from 0) current, as far as the grid lets a user scroll."},
    {Op::Cell, "cell", 3, 3, "GRID COLUMN VALUE",
     "Edits the current row's cell in COLUMN (its component name) as a user does."},
    {Op::Expect, "expect", 3, 3, "TARGET PROPERTY VALUE",
     "Waits until the property reads VALUE (see the properties below)."},
    {Op::ExpectMessage, "expect-message", 1, 1, "TEXT", "Waits for a message box showing TEXT."},
    {Op::Answer, "answer", 1, 1, "BUTTON", "Answers the message box shown with `Yes`, `No`, `OK` or `Cancel`."},
    {Op::ExpectClipboard, "expect-clipboard", 1, 1, "TEXT", "Waits until the clipboard holds TEXT."},
    {Op::ExpectSql, "expect-sql", 2, 2, "SQL VALUE",
     "Waits until the first column of the first row of SQL, on the library's connection, reads VALUE."},
    {Op::ExpectClosed, "expect-closed", 1, 1, "WINDOW", "Waits until no window of that name is shown."},
    {Op::Screenshot, "screenshot", 2, 2, "WINDOW FILE.png", "Saves a picture of the window."},
    {Op::Sleep, "sleep", 1, 1, "MILLISECONDS", "Lets the screen run for that long."},
    {Op::LeaveOpen, "leave-open", 0, 0, "",
     "States that the script means to end with windows open. Without it, a library window still shown when "
     "the last command has run fails the script."},
};

// A name ending in ':' makes its row a prefix that findProperty matches against the start of the
// written word; the other names must match whole. A new name that ends in ':' therefore changes
// how it is looked up, not just how it is printed.
constexpr PropertyInfo kProperties[] = {
    {Property::Text, "text", "an edit's, memo's or combo box's text, a message box's text, else the caption"},
    {Property::Caption, "caption", "a button's, label's or menu item's caption, `&` included"},
    {Property::Title, "title", "the title of the window holding the target"},
    {Property::Enabled, "enabled", "`true` or `false`"},
    {Property::Visible, "visible", "`true` or `false`"},
    {Property::Checked, "checked", "a check box's or menu item's state: `true` or `false`"},
    {Property::ItemIndex, "itemindex", "a radio group's, combo box's or page control's index, from 0"},
    {Property::RowCount, "rowcount",
     "the rows a grid shows once scrolled to its end (what a user can reach, not what its query holds)"},
    {Property::Focused, "focused", "whether the control has its window's focus: `true` or `false`"},
    {Property::Modal, "modal", "whether the window holding the target is shown modally: `true` or `false`"},
    {Property::Cell, "cell:",
     "`cell:COLUMN`, the text the grid shows in COLUMN (caption or field name) on the row it shows as current"},
};

}  // namespace

// The span views the static array itself, so a caller may keep it or pointers to its rows.
std::span<const CommandInfo> commandTable() { return kCommands; }
std::span<const PropertyInfo> propertyTable() { return kProperties; }

// The match is exact and case-sensitive: "Click" finds nothing. Were two rows to share a name, the
// first would hide the second.
const CommandInfo* findCommand(std::string_view name) {
    for (const CommandInfo& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

const PropertyInfo* findProperty(std::string_view written) {
    for (const PropertyInfo& p : kProperties) {
        const bool prefix = !p.name.empty() && p.name.back() == ':';
        // A prefix row needs at least one character after the colon: "cell:Total" (10 characters
        // against 5) matches "cell:", while a bare "cell:" does not and ends as null. The caller
        // gets the row only, and must cut the column out of the written word itself.
        if (prefix ? written.size() > p.name.size() && written.substr(0, p.name.size()) == p.name : written == p.name)
            return &p;
    }
    return nullptr;
}

// Searches by the op field rather than indexing by the enum's value, so rows may be reordered
// freely.
const CommandInfo& commandInfo(Op op) {
    for (const CommandInfo& c : kCommands)
        if (c.op == op) return c;
    // Reached only when an Op has no row, a mistake in the table and not in a script, hence a
    // logic_error instead of null.
    throw std::logic_error("script command without a table row");
}

std::string scriptReference() {
    std::string out;
    // The 5 s and 10 s here are plain text, not read from the runner's settleTime; a change to the
    // waiting times must be made here too.
    out +=
        "One command per line; blank lines and lines starting with `#` are skipped. Arguments are separated by\n"
        "blanks; an argument with blanks goes in double quotes (`\\\"` `\\\\` `\\n` `\\r` `\\t` inside). A TARGET is\n"
        "`WINDOW` (a top-level window by object name) or `WINDOW.COMPONENT`. Commands that wait give up after\n"
        "5 s (`wait`: 10 s) and fail the script, naming the line and what they found.\n\n";
    out += "| command | arguments | what it does |\n|---|---|---|\n";
    // Cells are copied in unescaped, so a '|' in a name, argument or help text would split its row
    // into extra columns. The argument counts are not printed: the brackets in "WINDOW [SECONDS]"
    // must be kept in step with that row's 1 and 2 by hand.
    for (const CommandInfo& c : kCommands) {
        out += "| `" + std::string(c.name) + "` | ";
        // Without arguments, as for leave-open, the cell stays empty instead of showing a pair of
        // bare backticks.
        out += c.arguments.empty() ? std::string() : "`" + std::string(c.arguments) + "`";
        out += " | " + std::string(c.help) + " |\n";
    }
    out += "\nProperties that `expect` reads:\n\n| property | value |\n|---|---|\n";
    for (const PropertyInfo& p : kProperties)
        out += "| `" + std::string(p.name) + "` | " + std::string(p.help) + " |\n";
    return out;
}

}  // namespace korva::widgets::script
