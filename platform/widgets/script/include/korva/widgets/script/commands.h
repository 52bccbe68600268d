#pragma once
// The script language in one table: every command with its argument counts
// and help text, every property `expect` can read. The parser checks lines
// against it, the runner dispatches on it, and the script reference in
// host/README.md is generated from it (a test keeps them equal).
//
// A new command: add its Op, a row in the command table (script/src/commands.cpp)
// and its case in ScriptRunner::execute; the compiler points at a missing case.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace korva::widgets::script {

enum class Op {
    Wait,
    Click,
    DblClick,
    Key,
    Type,
    Select,
    Check,
    Row,
    Cell,
    Expect,
    ExpectMessage,
    Answer,
    ExpectClipboard,
    ExpectSql,
    ExpectClosed,
    Screenshot,
    Sleep,
    LeaveOpen,
};

struct CommandInfo {
    Op op;
    std::string_view name;
    std::size_t minArgs, maxArgs;
    std::string_view arguments;  // as the reference writes them: "TARGET KEYS"
    std::string_view help;
};

enum class Property { Text, Caption, Title, Enabled, Visible, Checked, ItemIndex, RowCount, Focused, Modal, Cell };

struct PropertyInfo {
    Property property;
    std::string_view name;  // a name ending in ':' takes what follows it ("cell:COLUMN")
    std::string_view help;
};

std::span<const CommandInfo> commandTable();
std::span<const PropertyInfo> propertyTable();

const CommandInfo* findCommand(std::string_view name);       // null when unknown
const PropertyInfo* findProperty(std::string_view written);  // null when unknown; "cell:Descrição" finds "cell:"
const CommandInfo& commandInfo(Op op);

// The reference as Markdown: the syntax, the commands and the properties.
std::string scriptReference();

}  // namespace korva::widgets::script
