#pragma once
// A shared library opened on the first call that needs it.

#include <string>

namespace korva::ondemand {

// The address of NAME in the library SONAME (opened once, never closed).
// Throws std::runtime_error naming the library and what to install when it
// cannot be opened or lacks NAME.
void* symbol(const char* soname, const char* package, const char* name);

// FUNCTION's address as its own type: resolve<decltype(&PQexec)>(...).
template <typename Function>
Function resolve(const char* soname, const char* package, const char* name) {
    return reinterpret_cast<Function>(symbol(soname, package, name));
}

}  // namespace korva::ondemand
