#pragma once
// The cut mixes' spreadsheet file from the console: export every mix to a
// file, check a file (dry run) or import it, on the console's "Data_Base".

#include <iosfwd>
#include <string>

namespace korva::tools {

// Writes every mix to FILE (through a temporary file renamed over it).
int exportMixes(const std::string& file, std::ostream& out, std::ostream& err);

// Checks FILE; lists each problem as "line<TAB>column<TAB>problem<TAB>fix"
// on err and exits with 1 when there is any. Without DRY_RUN and without
// problems, writes the mixes in one transaction.
int importMixes(const std::string& file, bool dryRun, std::ostream& out, std::ostream& err);

}  // namespace korva::tools
