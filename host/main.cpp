// korva-host: opens the plant database, starts a session and opens the
// cut-mix screen through the plug-in, the way the ERP's main program does.
#include <cstdio>
#include <string>
#include <vector>

#include "host_options.h"
#include "plugin_library.h"

namespace {

struct HostError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The rows the library reads (and consumes) in DBSync: the connection's
// parameters under "*BDE*", then who is working on which screen.
void writeSession(PluginLibrary& lib, korva_db* db, const HostOptions& o) {
    struct Row {
        const char* name;
        std::string value;
    };
    // TELA names the screen the session works on: F_Produtos for that demonstration, F_MixCorte
    // for everything else, the other demonstration dialogs included.
    const std::vector<Row> rows = {
        {"*BDE*SERVER NAME", o.db},
        {"*BDE*USER NAME", o.user},
        {"*BDE*LANGUAGE", std::to_string(o.language)},
        {"*BDE*DEFAULT COMPANY", std::to_string(o.company)},
        {"USUARIO", o.user},
        {"TELA", o.open && *o.open == "F_Produtos" ? "F_Produtos" : "F_MixCorte"},
    };
    int order = 0;
    for (const Row& row : rows) {
        // Numbers the rows 1 to 6 in list order. The text needs a variable of its own because
        // values holds only a pointer to it, which must last until db_exec returns.
        const std::string n = std::to_string(++order);
        const char* names[] = {"name", "c_value", "n_value"};
        const char* values[] = {row.name, row.value.c_str(), n.c_str()};
        char err[1024] = "";
        if (lib.db_exec(db,
                        "insert into korva.korva_session (name, c_value, n_value) values (:name, :c_value, :n_value)",
                        3, names, values, err, sizeof err) != 0)
            throw HostError(std::string("Cannot write the session: ") + err);
    }
}

// The module's entry points return nothing, so their failures show only here. Ask after each call,
// because lastError answers for the last one alone.
void checkExport(PluginLibrary& lib, const char* name) {
    char err[2048] = "";
    if (lib.lastError(err, sizeof err) != 0) throw HostError(std::string(name) + " failed: " + err);
}

// Returns 0, or 1 when a script command failed, and throws when the session cannot run. lib
// unloads the library only as this function is left, so its pointers still work for libExit and
// db_close.
int runSession(const HostOptions& o) {
    PluginLibrary lib(PluginLibrary::defaultPath());
    checkExport(lib, "Loading the library");
    char err[1024] = "";
    korva_db* db = lib.db_open(o.db.c_str(), 1, err, sizeof err);
    if (!db) {
        lib.libExit();  // the library started when it was loaded: let it close
        throw HostError(std::string("Cannot open the plant database: ") + err);
    }
    int status = 0;
    try {
        writeSession(lib, db, o);
        lib.dbSync(nullptr, db, nullptr);
        checkExport(lib, "DBSync");
        if (o.printTo) lib.printTo(o.printTo->c_str());
        if (o.script && lib.scriptStart(o.script->c_str(), err, sizeof err) != 0) throw HostError(err);
        if (o.open) {
            auto print = [](const char* text, void*) {
                std::printf("%s\n", text);
                // Flushed after each line so that a reader on a pipe gets it at once.
                std::fflush(stdout);
            };
            if (lib.demoOpen(o.open->c_str(), print, nullptr, err, sizeof err) != 0)
                throw HostError(*o.open + ": " + err);
        } else {
            lib.exMixCorte(nullptr, o.modal ? 1 : 0);
            checkExport(lib, "Ex_F_MixCorte");
            // A non-modal call does not wait for the window; without this loop the session would
            // go on to close while the screen is open.
            if (!o.modal) lib.runWindows();
        }
        char report[4096] = "";
        if (lib.scriptFinish(report, sizeof report) != 0) {
            std::fprintf(stderr, "script %s: %s\n", o.script ? o.script->c_str() : "", report);
            status = 1;
        }
    } catch (...) {
        // Keeps the closing order of the normal path: the library ends before the database it was
        // given is closed. The exception already holds its own copy of the message.
        lib.libExit();
        lib.db_close(db);
        throw;
    }
    lib.libExit();
    checkExport(lib, "LibExit");
    lib.db_close(db);
    return status;
}

}  // namespace

// Exits with runSession's 0 or 1, or with 2 for bad options or a session that threw; only bad
// options also print the usage.
int main(int argc, char** argv) {
    HostOptions options;
    try {
        options = parseHostOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "korva-host: %s\n%s", e.what(), kHostUsage);
        return 2;
    }
    try {
        return runSession(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korva-host: %s\n", e.what());
        return 2;
    }
}
