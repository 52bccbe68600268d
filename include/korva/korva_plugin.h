/* The cut-mix module as a host program sees it.
 *
 * A host opens the plant database through the korva_db_* calls, writes the
 * session's parameter rows on that connection, then calls DBSync,
 * Ex_F_MixCorte (as often as the user opens the screen) and LibExit, in that
 * order, before it unloads the library. */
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
KORVA_EXPORT int korva_db_query_text(korva_db* db, const char* sql, char* out, size_t outlen, char* err,
                                     size_t errlen);

KORVA_EXPORT void korva_db_close(korva_db* db);

/* The module's entry points. Pointer-sized arguments that the module ignores
 * are kept for the host's calling convention. */
KORVA_EXPORT void DBSync(void* reserved1, korva_db* handle, void* reserved2);
KORVA_EXPORT void Ex_F_MixCorte(void* reserved, unsigned char modal);
KORVA_EXPORT void LibExit(void);

#ifdef __cplusplus
}
#endif

#endif
