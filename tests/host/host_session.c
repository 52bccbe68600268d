/* A host written in C: loads the library, runs a session through the
 * exports and unloads it, twice in one process (a host may load the module
 * again after unloading it). Exit status 0 when every step held. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "korva/korva_plugin.h"

/* The library's exports as pointers, filled by load(). They are valid only until dlclose, so
   session() makes its last call through them before unloading. */
typedef struct {
    void* handle;
    korva_db* (*db_open)(const char*, int, char*, size_t);
    int (*db_exec)(korva_db*, const char*, size_t, const char* const*, const char* const*, char*, size_t);
    int (*db_query_text)(korva_db*, const char*, char*, size_t, char*, size_t);
    void (*db_close)(korva_db*);
    void (*dbSync)(void*, korva_db*, void*);
    void (*exMixCorte)(void*, unsigned char);
    void (*libExit)(void);
    int (*lastError)(char*, size_t);
    int (*scriptStart)(const char*, char*, size_t);
    void (*runWindows)(void);
    int (*scriptFinish)(char*, size_t);
} Plugin;

/* Counts over the whole process, not per session: load() and the exit status both read it. */
static int failures = 0;

/* Reports a failure and goes on, so later steps still run. The detail may be NULL or empty, and
   the colon is then left out. */
static void check(int ok, const char* what, const char* detail) {
    if (!ok) {
        fprintf(stderr, "FAILED: %s%s%s\n", what, detail && *detail ? ": " : "", detail ? detail : "");
        ++failures;
    }
}

static void* symbol(Plugin* p, const char* name) {
    void* s = dlsym(p->handle, name);
    check(s != NULL, "dlsym", name);
    return s;
}

/* Writing each pointer through a void** avoids a cast from object to function pointer, which ISO C
   does not define. RTLD_NOW makes unresolved functions fail here rather than at a later call, and
   RTLD_LOCAL keeps the library's symbols out of the global scope. */
static int load(Plugin* p, const char* path) {
    memset(p, 0, sizeof *p);
    p->handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    check(p->handle != NULL, "dlopen", dlerror());
    if (!p->handle)
        return 0;
    *(void**)&p->db_open = symbol(p, "korva_db_open");
    *(void**)&p->db_exec = symbol(p, "korva_db_exec");
    *(void**)&p->db_query_text = symbol(p, "korva_db_query_text");
    *(void**)&p->db_close = symbol(p, "korva_db_close");
    *(void**)&p->dbSync = symbol(p, "DBSync");
    *(void**)&p->exMixCorte = symbol(p, "Ex_F_MixCorte");
    *(void**)&p->libExit = symbol(p, "LibExit");
    *(void**)&p->lastError = symbol(p, "korva_last_error");
    *(void**)&p->scriptStart = symbol(p, "korva_script_start");
    *(void**)&p->runWindows = symbol(p, "korva_run_windows");
    *(void**)&p->scriptFinish = symbol(p, "korva_script_finish");
    /* Nothing but the module's own interface leaves the library. */
    check(dlsym(p->handle, "_ZN5korva5shell7StartUpEv") == NULL, "internal symbols are hidden", "");
    /* A failure counted in an earlier session also gives 0 here, so the next session then stops
       after loading. */
    return failures == 0;
}

/* Exports such as DBSync and LibExit return nothing, so their outcome is fetched afterwards; 0
   means no error is held. */
static void expectNoError(Plugin* p, const char* step) {
    char message[1024] = "";
    check(p->lastError(message, sizeof message) == 0, step, message);
}

/* Mode "w" replaces the previous script, and fclose flushes the text before the library is given
   the path. */
static void writeScript(const char* path, const char* text) {
    FILE* f = fopen(path, "w");
    check(f != NULL, "writing the script", path);
    if (f) {
        fputs(text, f);
        fclose(f);
    }
}

/* One full pass from load to unload. The connection belongs to the host: it is opened before
   DBSync and closed only after LibExit. */
static void session(const char* library, const char* database, const char* script, int modal, const char* language) {
    Plugin p;
    if (!load(&p, library))
        return;
    expectNoError(&p, "start-up");
    char err[1024] = "";
    korva_db* db = p.db_open(database, 1, err, sizeof err);
    check(db != NULL, "korva_db_open", err);
    if (db) {
        /* The parameter names go without the colon they have in the SQL, and each row of values
           follows the same order: name, then c_value. */
        const char* names[] = {"name", "c_value"};
        const char* rows[][2] = {{"*BDE*LANGUAGE", language}, {"*BDE*DEFAULT COMPANY", "1"}, {"USUARIO", "ADMIN"},
                                 {"TELA", "F_MixCorte"}};
        for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
            check(p.db_exec(db, "insert into korva.korva_session (name, c_value, n_value) values (:name, :c_value, 1)",
                            2, names, rows[i], err, sizeof err) == 0,
                  "writing the session", err);
        p.dbSync(NULL, db, NULL);
        expectNoError(&p, "DBSync");
        /* The script must be started before the screen opens, because in the modal case nothing
           else here drives the window before scriptFinish asks for the result. */
        check(p.scriptStart(script, err, sizeof err) == 0, "korva_script_start", err);
        p.exMixCorte(NULL, (unsigned char)modal);
        expectNoError(&p, "Ex_F_MixCorte");
        /* A non-modal screen needs this call to run its windows, so that the script can act before
           its result is read. */
        if (!modal)
            p.runWindows();
        char report[2048] = "";
        check(p.scriptFinish(report, sizeof report) == 0, "script", report);
        p.libExit();
        expectNoError(&p, "LibExit");
        /* The host's connection outlives the library's use of it. */
        char out[64] = "";
        /* In LIKE the asterisks are literal and only % is a wildcard. Of the four rows written,
           the two *BDE* ones match and must be gone; USUARIO and TELA are not counted. */
        check(p.db_query_text(db, "select count(*) from korva.korva_session where name like '*BDE*%'", out, sizeof out,
                              err, sizeof err) == 0 && strcmp(out, "0") == 0,
              "the session's parameter rows were consumed", out);
        p.db_close(db);
    }
    check(dlclose(p.handle) == 0, "dlclose", dlerror());
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s LIBRARY WORKDIR\n", argv[0]);
        return 2;
    }
    char database[4096], script[4096];
    snprintf(database, sizeof database, "%s/plant.db", argv[2]);
    snprintf(script, sizeof script, "%s/session.kvs", argv[2]);
    /* Removed once, before the first session, so the second one opens the database the first left.
       A missing file is no error, hence the ignored result. */
    remove(database);

    writeScript(script,
                "wait F_MixCorte\n"
                "expect F_MixCorte.B_Sair caption &Salir\n"
                "expect F_MixCorte.cxGridPrincipla rowcount 8\n"
                "click F_MixCorte.B_Sair\n");
    /* Modal, with language "2", for which the script expects the caption &Salir; the button closes
       the screen. */
    session(argv[1], database, script, 1, "2");

    writeScript(script,
                "wait F_MixCorte\n"
                "expect F_MixCorte.B_Sair caption &Sair\n"
                "key F_MixCorte.cxGridPrincipla Alt+F4\n"
                "expect-closed F_MixCorte\n");
    /* Non-modal, with language "1" and the caption &Sair; this time Alt+F4 on the grid closes the
       screen. */
    session(argv[1], database, script, 0, "1");

    remove(script);
    return failures == 0 ? 0 : 1;
}
