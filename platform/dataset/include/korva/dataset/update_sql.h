#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace korva::dataset {

class Query;
struct Record;

enum class UpdateKind { Modify, Insert, Delete };

// The three statements through which a query's cached edits are written.
// Their parameters take the record's current values by field name, and under
// the prefix "OLD_" the values as read; names match without regard to case.
// A statement made only of comments (or empty) writes nothing.
class UpdateSQL {
public:
    std::vector<std::string> modifySQL;
    std::vector<std::string> insertSQL;
    std::vector<std::string> deleteSQL;

    const std::vector<std::string>& sql(UpdateKind kind) const;
    // Writes one record. The statement must touch exactly one row; any other
    // count is refused and undone (in the caller's transaction, or in one of
    // its own when there is none).
    void apply(UpdateKind kind, Query& query, const Record& record) const;

    // Throws DatabaseError unless one row changed (-1, not known, passes).
    static void checkRowCount(UpdateKind kind, std::int64_t changed);
};

}  // namespace korva::dataset
