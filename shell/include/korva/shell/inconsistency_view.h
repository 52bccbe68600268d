#pragma once
// The showing step of the error dialog's accounting path.
//
// The error dialog records the inconsistencies (grava_inconsistencia), reads
// them with the query of the accounting-inconsistency form (Q_Inconsistencia)
// and, when there is at least one row, hands that open query to the view
// installed here; then it clears them (zera_inconsistencia and the delete) on
// every path. The reports work installs the form here: create
// F_ProcessarContabilizacaoInconsistencia, reopen its Q_Inconsistencia, show
// it modally, release it. Until then no view is installed and nothing is
// shown.

#include <functional>
#include <string>
#include <vector>

#include "korva/dataset/query.h"

namespace korva::shell {

// Q_Inconsistencia's statement, one line each, as the form holds it.
const std::vector<std::string>& sqlInconsistencia();

// Called with the open query positioned on its first row; returns when the
// form has been closed. May throw: the clean-up still runs.
using InconsistencyView = std::function<void(korva::dataset::Query& Q_Inconsistencia)>;

void setInconsistencyView(InconsistencyView view);
const InconsistencyView& inconsistencyView();

}  // namespace korva::shell
