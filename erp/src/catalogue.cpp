/*
 * Fills KORVA_CATALOGUE from kSchemas, storedObjects() and kSequences, and opens a counter row in
 * KORVA_SEQUENCES for each sequence.
 */
#include "schema_parts.h"
#include "sqlite_util.h"
#include "stored_objects.h"

namespace korva::erp::detail {

void loadCatalogue(sqlite3* db) {
    Statement entry(db, "INSERT INTO KORVA_CATALOGUE (NAME, KIND) VALUES (?1, ?2)");
    Statement function(db, "INSERT INTO KORVA_CATALOGUE (NAME, KIND, RETURN_TYPE) VALUES (?1, 'FUNCTION', ?2)");
    for (const char* schema : kSchemas) entry.bind(1, schema).bind(2, "SCHEMA").run();
    for (const auto& object : storedObjects()) {
        // Only functions have a RETURN_TYPE; procedures go through the shorter insert, which
        // leaves that column out.
        if (object.kind == StoredObject::Kind::Function)
            function.bind(1, object.oracleName).bind(2, object.returnType).run();
        else
            entry.bind(1, object.oracleName).bind(2, "PROCEDURE").run();
    }
    Statement sequence(db, "INSERT INTO KORVA_SEQUENCES (NAME, LAST_VALUE, INCREMENT_BY) VALUES (?1, 0, 1)");
    for (const char* name : kSequences) {
        // A sequence needs both rows: its name in the catalogue and its counter, which starts at
        // 0.
        entry.bind(1, name).bind(2, "SEQUENCE").run();
        sequence.bind(1, name).run();
    }
}

}  // namespace korva::erp::detail
