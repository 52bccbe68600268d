// The script parser with any text. Checks: no crash; a script either parses
// or fails with a ScriptError naming a line that exists; every parsed command
// is in the command table with an argument count it allows; a line written
// back from its words (quoted and escaped) splits into the same words.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "korva/widgets/script/commands.h"
#include "korva/widgets/script/script_parser.h"

using namespace korva::widgets::script;

namespace {

[[noreturn]] void fault(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s: [%s]\n", what, text.c_str());
    std::abort();
}

std::string quoteWord(const std::string& w) {
    std::string out = "\"";
    for (char c : w) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int lines = 1;
    for (char c : text) lines += c == '\n';
    try {
        for (const Command& c : parseScript(text)) {
            if (c.line < 1 || c.line > lines) fault("command on a line that does not exist", text);
            const CommandInfo* info = findCommand(c.name);
            if (!info || info->op != c.op) fault("command not in the table", c.name);
            if (c.args.size() < info->minArgs || c.args.size() > info->maxArgs)
                fault("argument count not allowed", c.source);
            if (c.op == Op::Expect && !findProperty(c.args[1])) fault("unknown property accepted", c.source);
            std::string again = quoteWord(c.name);
            for (const std::string& a : c.args) again += " " + quoteWord(a);
            std::vector<std::string> words{c.name};
            words.insert(words.end(), c.args.begin(), c.args.end());
            if (splitWords(again) != words) fault("words do not survive quoting", again);
        }
    } catch (const ScriptError& e) {
        if (e.line() < 1 || e.line() > lines) fault("error on a line that does not exist", e.what());
    }
    return 0;
}
