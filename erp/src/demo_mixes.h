#pragma once
#include <sqlite3.h>

namespace korva::erp::detail {

// Cut mixes of the demo plant in each weighing mode, plus one carried over
// from an older system with the nulls such rows have. Needs the demo
// products and pallet models.
void loadDemoMixes(sqlite3* db);

}  // namespace korva::erp::detail
