/*
 * Turns the command-line arguments into a HostOptions in one pass from left to right. Options that
 * take a value consume the argument after them, numbers must pass a strict whole-number check, and
 * the first fault ends the pass with std::invalid_argument. When an option is repeated, the last
 * one wins.
 */
#include "host_options.h"

#include <charconv>

namespace {

int wholeNumber(const std::string& option, const std::string& text) {
    int value = 0;
    // The number must use up the whole text: "12x" stops at the x and is refused, as are " 3",
    // "+3" and a value too big for int, while "-4" passes.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        throw std::invalid_argument(option + " expects a whole number, got \"" + text + "\"");
    return value;
}

}  // namespace

HostOptions parseHostOptions(const std::vector<std::string>& args) {
    HostOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i onto the value, so the loop's next step skips it. Whatever follows is taken:
        // "--db --lang" sets db to "--lang".
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
            return args[++i];
        };
        if (a == "--db") {
            o.db = value();
        } else if (a == "--lang") {
            o.language = wholeNumber(a, value());
            if (o.language < 1 || o.language > 3)
                throw std::invalid_argument("--lang is 1 (Portuguese), 2 (Spanish) or 3 (English)");
        } else if (a == "--user") {
            o.user = value();
            if (o.user.empty()) throw std::invalid_argument("--user needs a name");
        } else if (a == "--company") {
            o.company = wholeNumber(a, value());
        } else if (a == "--non-modal") {
            o.modal = false;
        } else if (a == "--script") {
            o.script = value();
        } else if (a == "--open") {
            const std::string& name = value();
            bool known = false;
            for (const char* n : kDemoNames) known = known || name == n;
            if (!known) throw std::invalid_argument("--open does not know \"" + name + "\"");
            o.open = name;
        } else if (a == "--print-to") {
            o.printTo = value();
            if (o.printTo->empty()) throw std::invalid_argument("--print-to needs a file name");
        } else {
            throw std::invalid_argument("unknown option " + a);
        }
    }
    return o;
}
