#pragma once
// Sorting a list by a clicked column title: the query's SQL lines are cut
// back to the ORDER BY marker and get a fresh ORDER BY line. The comment
// marker lines (clause_markers.h) show where the filter builder and the
// sorting put their clauses.

#include <string>
#include <vector>

#include "korva/framework/clause_markers.h"

namespace korva::dataset {
class Query;
}

namespace korva::framework {

// When the WHERE marker line is added: the browse adds it when the SQL has
// none anywhere; the record editor's detail grids add it whenever no
// ORDER BY marker was found after the first line.
enum class WhereMarkerRule { WhenAbsent, WhenNoOrderByMarker };

// A field name as an SQL identifier: in double quotes, inner quotes doubled.
std::string quotedFieldName(const std::string& name);

// The SQL lines ordered by FIELD; DIRECTION is "ASC", "DESC" or empty (no
// direction written).
std::vector<std::string> orderedBy(std::vector<std::string> lines, const std::string& field,
                                   const std::string& direction, WhereMarkerRule rule);

// Rewrites QUERY's SQL as above and opens it, under the wait cursor. A
// failure to open leaves the new SQL in place and the query closed.
void sortQuery(korva::dataset::Query& query, const std::string& field, const std::string& direction,
               WhereMarkerRule rule);

}  // namespace korva::framework
