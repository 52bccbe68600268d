#pragma once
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
    void apply(UpdateKind kind, Query& query, const Record& record) const;
};

}  // namespace korva::dataset
