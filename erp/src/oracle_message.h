#pragma once
// Reads Oracle error lines ("ORA-nnnnn: text") out of a technical message that
// may carry other text around them (driver prefixes, ORA-06512 trace lines).

#include <string>
#include <string_view>
#include <vector>

namespace korva::erp::detail {

struct OracleErrorLine {
    int code = 0;
    // Everything after "ORA-nnnnn:" up to the next ORA line, trimmed; for an
    // application error (20000..20999) that is the text it was raised with.
    std::string detail;
    // The object the line names, normalised (no quotes or blanks, upper case),
    // most specific first: "KORVA_PCP.MIX_CORTE.DESCRICAO", "KORVA_PCP.MIX_CORTE".
    std::vector<std::string> objects;
    // Short name for the readable text: the column or constraint named.
    std::string subject;
};

std::vector<OracleErrorLine> parseOracleMessage(std::string_view message);

inline bool isApplicationError(int code) { return code >= 20000 && code <= 20999; }

}  // namespace korva::erp::detail
