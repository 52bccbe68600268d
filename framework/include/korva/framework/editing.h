#pragma once
// Small steps the screens share around the records they edit.

#include "korva/dataset/query.h"

namespace korva::framework {

// The query holds a record being edited or inserted.
inline bool isEditing(const korva::dataset::Query& q) {
    return q.state() == korva::dataset::DataSetState::Edit || q.state() == korva::dataset::DataSetState::Insert;
}

// Runs a clean-up step on a failure path without letting its own failure
// hide the error that is on its way to the user. Never for a step whose
// failure the user must hear of (a rollback: see runInTransaction).
template <typename F>
void bestEffort(F&& step) noexcept {
    try {
        step();
    } catch (...) {}
}

}  // namespace korva::framework
