/* The cut-mix module as a host program sees it.
 *
 * A host opens the plant database through the korva_db_* calls, writes the
 * session's parameter rows on that connection, then calls DBSync,
 * Ex_F_MixCorte (as often as the user opens the screen) and LibExit, in that
 * order, closes the database (korva_db_close) and unloads the library.
 *
 * The library runs on Qt. It shares the host's QApplication when there is
 * one and otherwise starts (at load) and ends (in LibExit) its own. */
#ifndef KORVA_PLUGIN_H
#define KORVA_PLUGIN_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define KORVA_EXPORT __attribute__((visibility("default")))
#else
#define KORVA_EXPORT
#endif

typedef struct korva_db korva_db;

/* Opens (or creates, when create is non-zero, with the stand-in schema and demo
 * data) the plant database file. Returns NULL on failure with the reason in
 * err (always NUL-terminated when errlen > 0). */
KORVA_EXPORT korva_db* korva_db_open(const char* path, int create, char* err, size_t errlen);

/* Runs one statement or anonymous block in the ERP's SQL dialect. Parameters
 * (":name") take the values of the same-named entries of names/values; a NULL
 * value binds null. Returns 0, or -1 with the database's message in err. */
KORVA_EXPORT int korva_db_exec(korva_db* db, const char* sql, size_t nparams, const char* const* names,
                               const char* const* values, char* err, size_t errlen);

/* First column of the first row of a query as text (empty for null or no
 * row). Returns 0, or -1 with the message in err. */
KORVA_EXPORT int korva_db_query_text(korva_db* db, const char* sql, char* out, size_t outlen, char* err, size_t errlen);

KORVA_EXPORT void korva_db_close(korva_db* db);

/* The module's entry points. Pointer-sized arguments that the module ignores
 * are kept for the host's calling convention. */
KORVA_EXPORT void DBSync(void* reserved1, korva_db* handle, void* reserved2);
KORVA_EXPORT void Ex_F_MixCorte(void* reserved, unsigned char modal);
KORVA_EXPORT void LibExit(void);

/* Failures. An error inside the library's start (while it is being loaded)
 * or inside DBSync, Ex_F_MixCorte or LibExit cannot travel into the host's
 * frames: the export returns and keeps the error's message. Returns 0 when
 * the last of those calls succeeded (out gets ""), -1 with the message. */
KORVA_EXPORT int korva_last_error(char* out, size_t outlen);

/* Scripted sessions (demonstrations, tests). korva_script_start reads a
 * script of the widget layer's commands (one per line: wait, click, key,
 * type, select, check, row, cell, expect, expect-message, answer,
 * expect-clipboard, expect-sql, screenshot, sleep) and starts it; call it
 * after DBSync and before Ex_F_MixCorte. The script runs inside whatever
 * window loop is open (the modal screen, a message box) and checks the
 * database over the library's own connection with expect-sql. When it ends,
 * windows it left open are closed. Returns 0, or -1 with the reason in err. */
KORVA_EXPORT int korva_script_start(const char* path, char* err, size_t errlen);

/* Runs the library's windows until every one is closed and a started script
 * has ended. For a host without an event loop of its own, after a non-modal
 * Ex_F_MixCorte. */
KORVA_EXPORT void korva_run_windows(void);

/* Waits for the started script to end. Returns 0 when every command held (or
 * no script was started), 1 when one failed, with "line N: COMMAND: FOUND"
 * (what was found instead) in report. Call before LibExit. */
KORVA_EXPORT int korva_script_finish(char* report, size_t reportlen);

/* Demonstration facility, outside the module's entry points: opens, over
 * the demo plant's products, a framework screen or dialog that the cut-mix
 * register never opens, so that a person or an acceptance script can use
 * it. Call it after DBSync, in place of Ex_F_MixCorte. name is one of
 * "F_Produtos" (a list screen with Filter and Print; the session's screen
 * name should be F_Produtos for its rights), "F_PesquisaGlobal",
 * "F_PesquisaGlobal2", "F_PesquisaGlobal5", "F_PesquisaGlobal5Report" and
 * "F_PesquisaGlobal5Report-multi". It returns when the window closes, after
 * calling line once for each line of what the window gave back: "value=TEXT"
 * (nothing after "=" for no value) for a single-value dialog; "list=none",
 * or "list=N" followed by N lines "item=TEXT", for the multi-select one;
 * nothing for the list screen. Returns 0, or -1 with the reason in err. */
typedef void (*korva_demo_line)(const char* text, void* context);
KORVA_EXPORT int korva_demo_open(const char* name, korva_demo_line line, void* context, char* err, size_t errlen);

/* Unattended printing: every print of the session (listing previews and
 * printed reports) is written to the PDF file at pdf_path instead, page for
 * page as it would print; NULL or "" prints normally again. */
KORVA_EXPORT void korva_print_to(const char* pdf_path);

#ifdef __cplusplus
}
#endif

#endif
