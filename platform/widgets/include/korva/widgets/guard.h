#pragma once
// Every handler that Qt calls from its event loop goes through guard(): an
// exception must never unwind through Qt's event dispatch, and the user must
// always hear about it once. The routing itself lives in Application.

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace korva::widgets {

// Hands the exception being handled to the application's routing (silent
// abort dropped, installed handler, or a plain message box). Call only inside
// a catch block.
void routeCurrentException() noexcept;

// Runs fn at an event boundary; returns false when it threw (already routed).
template <typename F>
bool runGuarded(F&& fn) noexcept {
    try {
        std::invoke(std::forward<F>(fn));
        return true;
    } catch (...) {
        routeCurrentException();
        return false;
    }
}

// Wraps a handler for a signal connection. The handler may take the signal's
// arguments or none of them.
template <typename F>
auto guard(F fn) {
    return [fn = std::move(fn)](auto&&... args) mutable noexcept {
        try {
            if constexpr (std::is_invocable_v<F&, decltype(args)...>)
                std::invoke(fn, std::forward<decltype(args)>(args)...);
            else
                std::invoke(fn);
        } catch (...) {
            routeCurrentException();
        }
    };
}

}  // namespace korva::widgets
