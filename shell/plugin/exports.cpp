// The entry points the host calls, and the library's start and end as the
// dynamic loader runs them. No exception may cross into the host's C frames:
// each export keeps the message of its failure for korva_last_error.
#include <sqlite3.h>

#include <cstring>
#include <exception>
#include <string>

#include "korva/korva_plugin.h"
#include "korva/shell/lifecycle.h"

namespace {

std::string& lastError() {
    static std::string message;
    return message;
}

template <typename F>
void exported(F&& body) noexcept {
    lastError().clear();
    try {
        body();
    } catch (const std::exception& e) {
        lastError() = e.what();
        if (lastError().empty())
            lastError() = "Erro desconhecido.";
    } catch (...) {
        lastError() = "Erro desconhecido.";
    }
}

// The start-up block: runs inside the host's loading call. The loader runs
// it before the dynamic initialisers of the code linked after this file, so
// everything it reaches keeps its state in function-local statics or in
// constant-initialised globals.
__attribute__((constructor)) void libraryLoaded() {
    exported([] { korva::shell::StartUp(); });
}

// Unloading. A host that skipped LibExit still must not leave windows whose
// code is about to disappear. The ERP stand-in registered its stored objects
// with SQLite for every later connection; that entry point is in this library
// too and must not outlive it.
__attribute__((destructor)) void libraryUnloaded() {
    try {
        korva::shell::LibExit();
    } catch (...) {
    }
    sqlite3_reset_auto_extension();
}

}  // namespace

extern "C" {

void DBSync(void* /*reserved1*/, korva_db* handle, void* /*reserved2*/) {
    exported([handle] { korva::shell::DBSync(handle); });
}

void Ex_F_MixCorte(void* /*reserved*/, unsigned char modal) {
    exported([modal] { korva::shell::Ex_F_MixCorte(modal != 0); });
}

void LibExit(void) {
    exported([] { korva::shell::LibExit(); });
}

int korva_last_error(char* out, size_t outlen) {
    const std::string& message = lastError();
    if (out && outlen > 0) {
        std::strncpy(out, message.c_str(), outlen - 1);
        out[outlen - 1] = '\0';
    }
    return message.empty() ? 0 : -1;
}

}  // extern "C"
