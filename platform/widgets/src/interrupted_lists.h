#pragma once
// A list whose reading was cut off (the connection to the server lost, or its
// transaction rolled back) says so with ORA-01002 at the next row it needs,
// often from inside a grid's painting or fetching. Rather than show that, the
// application reads such lists again once that event is over, and tells the
// user why the list moved. Where nothing could be read again (a list holding
// edits), the original error is shown after all.

#include <exception>

namespace korva::widgets::detail {

// Takes ERROR (an interrupted list's error) in charge: true when a re-read
// is on its way, or already was for an earlier such error.
bool rereadListsLater(std::exception_ptr error);

}  // namespace korva::widgets::detail
