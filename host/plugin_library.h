#pragma once
// The plug-in as the host holds it: loaded with dlopen, its functions looked
// up by name, unloaded when this object goes.

#include <string>

#include "korva/korva_plugin.h"

class PluginLibrary {
public:
    explicit PluginLibrary(const std::string& path);  // throws std::runtime_error
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Where the host finds the library: KORVA_PLUGIN, else beside the host.
    static std::string defaultPath();

    decltype(&korva_db_open) db_open;
    decltype(&korva_db_exec) db_exec;
    decltype(&korva_db_close) db_close;
    decltype(&DBSync) dbSync;
    decltype(&Ex_F_MixCorte) exMixCorte;
    decltype(&LibExit) libExit;
    decltype(&korva_last_error) lastError;
    decltype(&korva_script_start) scriptStart;
    decltype(&korva_run_windows) runWindows;
    decltype(&korva_script_finish) scriptFinish;
    decltype(&korva_demo_open) demoOpen;
    decltype(&korva_print_to) printTo;

private:
    void* handle_;
};
