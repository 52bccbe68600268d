// The entry points the host calls, and the library's start and end as the
// dynamic loader runs them. No exception may cross into the host's C frames:
// each export keeps the message of its failure for korva_last_error.
#include <cstring>
#include <exception>
#include <string>

#include <QCoreApplication>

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
        if (lastError().empty()) lastError() = "Erro desconhecido.";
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

// The library stays mapped after dlclose (linked with -z nodelete), so a
// host that loads it again after LibExit finds it loaded and the loader does
// not run the start-up block a second time: the first export runs it then.
void startAgainAfterLibExit() {
    if (!korva::shell::started()) korva::shell::StartUp();
}

// Process exit. A host that never called LibExit still gets the library's
// windows closed while Qt is there to close them.
__attribute__((destructor)) void libraryUnloaded() {
    try {
        if (korva::shell::started() && QCoreApplication::instance()) korva::shell::LibExit();
    } catch (...) {}
}

}  // namespace

extern "C" {

void DBSync(void* /*reserved1*/, korva_db* handle, void* /*reserved2*/) {
    exported([handle] {
        startAgainAfterLibExit();
        korva::shell::DBSync(handle);
    });
}

void Ex_F_MixCorte(void* /*reserved*/, unsigned char modal) {
    exported([modal] {
        startAgainAfterLibExit();
        korva::shell::Ex_F_MixCorte(modal != 0);
    });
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
