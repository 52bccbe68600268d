#pragma once
// Script lines for driving the library's windows: one command per line,
// blank lines and lines starting with # skipped, arguments separated by
// blanks, an argument with blanks in double quotes (\" \\ \n \r \t escapes).

#include <stdexcept>
#include <string>
#include <vector>

#include "korva/widgets/script/commands.h"

namespace korva::widgets::script {

struct Command {
    int line = 0;        // 1-based line of the script
    std::string source;  // the line as written, for reports
    Op op = Op::Sleep;   // what the command table says the name is
    std::string name;    // "click", "expect", ...
    std::vector<std::string> args;
};

class ScriptError : public std::runtime_error {
public:
    ScriptError(int line, const std::string& message)
        : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

// Splits one line into words; throws std::invalid_argument on an open quote
// or an unknown escape.
std::vector<std::string> splitWords(const std::string& line);

// Parses a whole script and checks every command's name and argument count
// (and expect's property) against the command table; throws ScriptError
// naming the line of the first fault.
std::vector<Command> parseScript(const std::string& text);

}  // namespace korva::widgets::script
