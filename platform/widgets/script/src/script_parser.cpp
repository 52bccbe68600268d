#include "korva/widgets/script/script_parser.h"

#include <algorithm>
#include <sstream>

namespace korva::widgets::script {

namespace {

struct Arity {
    const char* name;
    std::size_t min, max;
};

constexpr Arity kCommands[] = {
    {"wait", 1, 2},  {"click", 1, 1},           {"dblclick", 1, 1},        {"key", 2, 2},
    {"type", 2, 2},  {"select", 2, 2},          {"check", 2, 2},           {"row", 2, 2},
    {"cell", 3, 3},  {"expect", 3, 3},          {"expect-message", 1, 1},  {"answer", 1, 1},
    {"expect-clipboard", 1, 1}, {"expect-sql", 2, 2}, {"screenshot", 2, 2}, {"sleep", 1, 1},
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        while (i < n && isBlank(line[i]))
            ++i;
        if (i >= n)
            break;
        std::string word;
        // A word ends at a blank outside quotes; quoted parts join the text
        // around them, so "a b"c is one word.
        while (i < n && !isBlank(line[i])) {
            if (line[i] != '"') {
                word += line[i++];
                continue;
            }
            ++i;
            bool closed = false;
            while (i < n) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c != '\\') {
                    word += c;
                    continue;
                }
                if (i >= n)
                    break;
                switch (const char e = line[i++]) {
                case '"': word += '"'; break;
                case '\\': word += '\\'; break;
                case 'n': word += '\n'; break;
                case 'r': word += '\r'; break;
                case 't': word += '\t'; break;
                default: throw std::invalid_argument(std::string("unknown escape \\") + e);
                }
            }
            if (!closed)
                throw std::invalid_argument("quote not closed");
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::vector<Command> parseScript(const std::string& text) {
    std::vector<Command> commands;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::vector<std::string> words;
        try {
            words = splitWords(line);
        } catch (const std::invalid_argument& e) {
            throw ScriptError(number, e.what());
        }
        Command c;
        c.line = number;
        c.source = line.substr(start);
        c.name = words.front();
        c.args.assign(words.begin() + 1, words.end());
        const auto* arity = std::find_if(std::begin(kCommands), std::end(kCommands),
                                         [&](const Arity& a) { return c.name == a.name; });
        if (arity == std::end(kCommands))
            throw ScriptError(number, "unknown command \"" + c.name + "\"");
        if (c.args.size() < arity->min || c.args.size() > arity->max)
            throw ScriptError(number, c.name + " takes " + std::to_string(arity->min) +
                                          (arity->max > arity->min ? " or " + std::to_string(arity->max) : "") +
                                          " argument(s), got " + std::to_string(c.args.size()));
        commands.push_back(std::move(c));
    }
    return commands;
}

}  // namespace korva::widgets::script
