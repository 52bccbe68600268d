#pragma once
// The shared window helpers under the names this area uses.

#include "gui_support.h"

namespace korva::widgets::test {

using korva::testsupport::pump;

// Answers every message box with a fixed button and keeps the texts shown.
class Messages : public korva::testsupport::Answers {
public:
    explicit Messages(MsgButton answer = MsgButton::OK) : Answers({}, korva::testsupport::always(answer)) {}
};

}  // namespace korva::widgets::test
