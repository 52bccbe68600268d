#pragma once

namespace korva::dataset {
class Query;
}

namespace korva::framework {

// Replaces TARGET's rows with SOURCE's, field by position: TARGET is closed
// and reopened (dropping its rows), then every row of SOURCE, from the
// first, is appended and posted.
void copyCriteria(korva::dataset::Query& target, korva::dataset::Query& source);

}  // namespace korva::framework
