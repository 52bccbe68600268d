#pragma once
#include <exception>

namespace korva {

// Ends an action without any message: the user has already been told what went
// wrong (a rule's message box), so the application's error handler never sees it.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

}  // namespace korva
