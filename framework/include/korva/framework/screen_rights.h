#pragma once
// The current user's rights on the current screen, as the database session
// (prepared by the host) answers them.

namespace korva::framework {

struct ScreenRights {
    bool noInsert = true;
    bool noUpdate = true;
    bool noDelete = true;
};

// Reads the three flags through a temporary query on "Data_Base" that is
// gone on every path. A flag is denied only when it reads exactly 1; a
// database error propagates.
ScreenRights readScreenRights();

}  // namespace korva::framework
