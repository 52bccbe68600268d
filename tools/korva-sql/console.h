#pragma once
// A console over the plant database in the ERP's own SQL dialect, as a
// database engineer uses Oracle's: statements from the command line or from
// standard input, each ended by a line holding only "/".

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace korva::tools {

struct ConsoleOptions {
    std::string dbPath;  // a plant file, or a server's postgresql:// address
    bool init = false;
    std::string copyFrom;                       // --copy FILE URI: the plant file moved into dbPath
    bool upgrade = false;                       // --upgrade: what a newer version adds to an existing plant
    std::map<std::string, std::string> params;  // upper-case name -> value
    std::vector<std::string> statements;        // -e, in order
    std::string importMixes;                    // --import-mixes FILE
    bool dryRun = false;                        // --dry-run: check the file only
    std::string exportMixes;                    // --export-mixes FILE
};

// Parses the command line; throws std::invalid_argument with a usage hint.
ConsoleOptions parseArguments(int argc, char** argv);

// Splits standard-input text at lines that hold only "/".
std::vector<std::string> splitScript(std::istream& in);

// Runs everything on one connection; returns the process exit code.
int runConsole(const ConsoleOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace korva::tools
