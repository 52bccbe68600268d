/*
 * Finds marker lines by comparing whole lines, ignoring blanks around the text.
 */
#include "korva/framework/clause_markers.h"

namespace korva::framework {

bool isMarkerLine(std::string_view line, std::string_view marker) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const std::size_t first = line.find_first_not_of(blanks);
    // A blank or empty line matches only an empty marker.
    if (first == std::string_view::npos) return marker.empty();
    const std::size_t last = line.find_last_not_of(blanks);
    return line.substr(first, last - first + 1) == marker;
}

std::optional<std::size_t> lastMarkerLine(const std::vector<std::string>& lines, std::string_view marker) {
    // The test runs before the decrement, so i goes from size-1 to 0 and an empty list is skipped.
    for (std::size_t i = lines.size(); i-- > 0;)
        if (isMarkerLine(lines[i], marker)) return i;
    return std::nullopt;
}

}  // namespace korva::framework
