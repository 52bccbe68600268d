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

namespace detail {
// Calls fn with the signal's arguments, or with none when it takes none. A
// template of its own, so that the call fn cannot take is never compiled.
template <typename F, typename... A>
void callWithArgumentsOrNone(F& fn, A&&... args) {
    if constexpr (std::is_invocable_v<F&, A...>)
        std::invoke(fn, std::forward<A>(args)...);
    else
        std::invoke(fn);
}
}  // namespace detail

// Wraps a handler for a signal connection. The handler may take the signal's
// arguments or none of them. The constraint tells Qt, which probes a slot
// with fewer and fewer of the signal's arguments, which calls really work.
template <typename F>
auto guard(F fn) {
    return [fn = std::move(fn)](auto&&... args) mutable noexcept requires(std::is_invocable_v<F&, decltype(args)...> ||
                                                                          std::is_invocable_v<F&>) {
        try {
            detail::callWithArgumentsOrNone(fn, std::forward<decltype(args)>(args)...);
        } catch (...) {
            routeCurrentException();
        }
    };
}

}  // namespace korva::widgets
