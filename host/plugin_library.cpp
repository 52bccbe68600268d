/*
 * Loads the plug-in and fills one function pointer for each entry point the host calls. Either
 * every name is found or the constructor throws, so an existing PluginLibrary has no pointer left
 * unset. The pointers lead into the loaded library and must not be used once the object is gone.
 */
#include "plugin_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <stdexcept>

namespace {

template <typename F>
void lookUp(void* handle, const char* name, F& target) {
    void* symbol = dlsym(handle, name);
    if (!symbol) throw std::runtime_error(std::string("The library has no function ") + name);
    target = reinterpret_cast<F>(symbol);
}

}  // namespace

std::string PluginLibrary::defaultPath() {
    // An empty KORVA_PLUGIN counts as unset.
    if (const char* p = std::getenv("KORVA_PLUGIN"); p && *p) return p;
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "libkorva_cutmix.so";
    // readlink adds no terminating zero, so the length it returned sets the end. Cutting after the
    // last slash turns /opt/korva/korva-host into /opt/korva/.
    std::string dir(exe, static_cast<std::size_t>(n));
    dir.erase(dir.find_last_of('/') + 1);
    return dir + "libkorva_cutmix.so";
}

PluginLibrary::PluginLibrary(const std::string& path) {
    // RTLD_NOW makes a library with unresolved functions fail here and not in mid-session.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        throw std::runtime_error("Cannot load " + path + ": " + (why ? why : "unknown reason"));
    }
    try {
        lookUp(handle_, "korva_db_open", db_open);
        lookUp(handle_, "korva_db_exec", db_exec);
        lookUp(handle_, "korva_db_close", db_close);
        lookUp(handle_, "DBSync", dbSync);
        lookUp(handle_, "Ex_F_MixCorte", exMixCorte);
        lookUp(handle_, "LibExit", libExit);
        lookUp(handle_, "korva_last_error", lastError);
        lookUp(handle_, "korva_script_start", scriptStart);
        lookUp(handle_, "korva_run_windows", runWindows);
        lookUp(handle_, "korva_script_finish", scriptFinish);
        lookUp(handle_, "korva_demo_open", demoOpen);
        lookUp(handle_, "korva_print_to", printTo);
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the handle is
        // closed here.
        dlclose(handle_);
        throw;
    }
}

PluginLibrary::~PluginLibrary() { dlclose(handle_); }
