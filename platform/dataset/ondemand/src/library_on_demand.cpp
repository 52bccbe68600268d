#include "library_on_demand.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <stdexcept>

namespace korva::ondemand {

namespace {

std::string lastError() {
    const char* text = dlerror();
    return text ? text : "unknown reason";
}

}  // namespace

void* symbol(const char* soname, const char* package, const char* name) {
    static std::mutex mutex;
    static std::map<std::string, void*> handles;
    std::lock_guard lock(mutex);
    void*& handle = handles[soname];
    if (!handle) {
        // Local: the library's symbols must not take the place of anyone
        // else's, and ours (these forwarders) stay the ones our code calls.
        handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            throw std::runtime_error(std::string("The library ") + soname + " could not be loaded (" + lastError() +
                                     "); install the package " + package + ".");
    }
    dlerror();
    void* address = dlsym(handle, name);
    if (!address)
        throw std::runtime_error(std::string("The library ") + soname + " has no " + name + " (" + lastError() +
                                 "); install the package " + package + " of this system's release.");
    return address;
}

}  // namespace korva::ondemand
