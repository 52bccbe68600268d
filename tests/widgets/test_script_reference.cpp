/*
 * Holds the host readme and the script tables together. The first test compares the readme's
 * marked block with scriptReference() byte for byte; the second walks the command and property
 * tables, checking that names are unique, that lookups lead back to the same entry and that
 * parseScript accepts the argument counts each command declares.
 */
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "korva/widgets/script/commands.h"
#include "korva/widgets/script/script_parser.h"

namespace korva::widgets::script {
namespace {

// A file that cannot be opened gives an empty string, which then fails the marker check in the
// test.
std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ScriptReference, HostReadmeMatchesTheCommandTable) {
    const std::string readme = readFile(KORVA_HOST_README);
    // The begin marker includes its newline and the end marker has none, so the block starts on
    // its own line and keeps its final newline.
    const std::string begin = "<!-- script reference: begin -->\n", end = "<!-- script reference: end -->";
    const auto b = readme.find(begin);
    const auto e = readme.find(end);
    ASSERT_NE(b, std::string::npos) << KORVA_HOST_README << " has no script reference";
    ASSERT_NE(e, std::string::npos);
    const std::string written = readme.substr(b + begin.size(), e - b - begin.size());
    EXPECT_EQ(written, scriptReference()) << "paste this between the markers of " << KORVA_HOST_README << ":\n"
                                          << scriptReference();
}

TEST(ScriptReference, EveryCommandAndPropertyIsNamedOnceAndParsesWithItsArgumentCounts) {
    std::set<std::string_view> names;
    for (const CommandInfo& c : commandTable()) {
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
        // Compares addresses: the lookup must return the table's own entry, not an equal copy.
        EXPECT_EQ(&commandInfo(c.op), &c) << c.name;
        EXPECT_FALSE(c.help.empty()) << c.name;
        for (std::size_t n : {c.minArgs, c.maxArgs}) {
            std::string line(c.name);
            // The second argument of expect must be a known property, so it gets "text"; with
            // three arguments the line reads "expect x text x".
            for (std::size_t i = 0; i < n; ++i) line += c.op == Op::Expect && i == 1 ? " text" : " x";
            const auto parsed = parseScript(line + "\n");
            ASSERT_EQ(parsed.size(), 1u);
            EXPECT_EQ(parsed[0].op, c.op) << line;
        }
        // Three arguments are too many only for commands that take fewer, so the others are
        // skipped.
        if (c.maxArgs < 3) EXPECT_THROW(parseScript(std::string(c.name) + " a b c\n"), ScriptError) << c.name;
    }
    std::set<std::string_view> properties;
    for (const PropertyInfo& p : propertyTable()) {
        EXPECT_TRUE(properties.insert(p.name).second) << p.name;
        // A name ending in a colon is a prefix that needs a rest, as in "cell:Descrição"; the bare
        // "cell:" below finds nothing.
        const std::string written = p.name.back() == ':' ? std::string(p.name) + "Descrição" : std::string(p.name);
        EXPECT_EQ(findProperty(written), &p) << written;
    }
    EXPECT_EQ(findProperty("cell:"), nullptr);
    EXPECT_EQ(findProperty("Text"), nullptr);
}

}  // namespace
}  // namespace korva::widgets::script
