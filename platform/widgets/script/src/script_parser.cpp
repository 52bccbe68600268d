/*
 * Turns script text into commands, one per line. parseScript walks the lines, has splitWords cut
 * each into words, and checks name, argument count and expected property against the tables, so
 * such a mistake is found before a command runs. splitWords does not know its line number and
 * throws invalid_argument, which parseScript rethrows as ScriptError with the 1-based line.
 */
#include "korva/widgets/script/script_parser.h"

#include <sstream>

namespace korva::widgets::script {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        while (i < n && isBlank(line[i])) ++i;
        if (i >= n) break;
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
                // A backslash that ends the line leaves closed false, so it is reported as an open
                // quote.
                if (i >= n) break;
                switch (const char e = line[i++]) {
                    case '"': word += '"'; break;
                    case '\\': word += '\\'; break;
                    case 'n': word += '\n'; break;
                    case 'r': word += '\r'; break;
                    case 't': word += '\t'; break;
                    default: throw std::invalid_argument(std::string("unknown escape \\") + e);
                }
            }
            if (!closed) throw std::invalid_argument("quote not closed");
        }
        // An empty word counts too: "" gives an empty argument, which lets a script expect an
        // empty text.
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
        // getline cuts at \n, so a file with CRLF line ends leaves a \r that would stick to the
        // last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto start = line.find_first_not_of(" \t");
        // A # starts a comment only as the first non-blank character; later in the line it is part
        // of a word.
        if (start == std::string::npos || line[start] == '#') continue;
        std::vector<std::string> words;
        try {
            words = splitWords(line);
        } catch (const std::invalid_argument& e) {
            throw ScriptError(number, e.what());
        }
        Command c;
        c.line = number;
        c.source = line.substr(start);
        // The line has a non-blank character here, so splitWords has returned at least one word
        // and front() is valid.
        c.name = words.front();
        c.args.assign(words.begin() + 1, words.end());
        const CommandInfo* info = findCommand(c.name);
        if (!info) throw ScriptError(number, "unknown command \"" + c.name + "\"");
        if (c.args.size() < info->minArgs || c.args.size() > info->maxArgs)
            throw ScriptError(number,
                              c.name + " takes " + std::to_string(info->minArgs) +
                                  (info->maxArgs > info->minArgs ? " or " + std::to_string(info->maxArgs) : "") +
                                  " argument(s), got " + std::to_string(c.args.size()));
        // Comes after the count check because it reads the second argument.
        if (info->op == Op::Expect && !findProperty(c.args[1]))
            throw ScriptError(number, "unknown property \"" + c.args[1] + "\"");
        c.op = info->op;
        commands.push_back(std::move(c));
    }
    return commands;
}

}  // namespace korva::widgets::script
