#pragma once
// The comment lines that mark, in a list's SQL text, where the filter
// section and the ordering section go. A line is a marker only when the
// whole line, blanks around it aside, is the marker: a criterion line whose
// typed value holds the marker's text is an ordinary line.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva::framework {

inline constexpr const char* kWhereMarker = "/* Clausula WHERE */";
inline constexpr const char* kOrderByMarker = "/* Clausula ORDER BY */";

bool isMarkerLine(std::string_view line, std::string_view marker);

// The index of the last line of LINES that is MARKER, if any.
std::optional<std::size_t> lastMarkerLine(const std::vector<std::string>& lines, std::string_view marker);

}  // namespace korva::framework
