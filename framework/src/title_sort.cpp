/*
 * Re-sorts a query by rewriting the tail of its SQL, found through marker lines, and opening it
 * again.
 */
#include "korva/framework/title_sort.h"

#include "korva/dataset/query.h"
#include "korva/widgets/message_dlg.h"

namespace korva::framework {

// Doubles embedded quotes so the name stays one identifier: a"b becomes "a""b".
std::string quotedFieldName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

std::vector<std::string> orderedBy(std::vector<std::string> lines, const std::string& field,
                                   const std::string& direction, WhereMarkerRule rule) {
    // Looked up before the cut, which may remove lines holding the marker.
    const bool hasWhere = lastMarkerLine(lines, kWhereMarker).has_value();
    const std::size_t lastOrderBy = lastMarkerLine(lines, kOrderByMarker).value_or(0);
    // A marker on the first line is the statement itself, never cut away.
    const bool cut = lastOrderBy > 0;
    if (cut) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(lastOrderBy), lines.end());

    // With SELECT, where marker, order marker, ORDER BY "A", the cut starts at index 2. The where
    // marker survives, so WhenAbsent adds none; the other rule adds one only when nothing was cut.
    const bool addWhere = rule == WhereMarkerRule::WhenAbsent ? !hasWhere : !cut;
    if (addWhere) lines.emplace_back(kWhereMarker);
    lines.emplace_back(kOrderByMarker);
    std::string orderBy = "ORDER BY " + quotedFieldName(field);
    if (!direction.empty()) orderBy += " " + direction;
    lines.push_back(std::move(orderBy));
    return lines;
}

void sortQuery(korva::dataset::Query& query, const std::string& field, const std::string& direction,
               WhereMarkerRule rule) {
    korva::widgets::WaitCursor wait;
    query.setSql(orderedBy(query.sql(), field, direction, rule));
    query.open();
}

}  // namespace korva::framework
