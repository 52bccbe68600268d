// The connection calls of the public C header: how a host opens the plant
// database and hands the handle to the library.
#include <cstring>
#include <filesystem>
#include <string>

#include "korva/dataset/database.h"
#include "korva/dataset/query.h"
#include "korva/dataset/pg.h"
#include "korva/dataset/sqlite.h"
#include "korva/erp/erp.h"
#include "korva/erp/pg_plant.h"
#include "korva/korva_plugin.h"
#include "korva/session/deployment_settings.h"

namespace {

// Copies a message or a result into a caller's C buffer. A null or zero-length buffer is left
// alone, and longer text is cut to fit: with errlen 8 at most 7 bytes are copied, and the last
// byte is set to the terminator because strncpy adds none when the text fills the space.
void report(char* err, std::size_t errlen, const std::string& message) {
    if (!err || errlen == 0) return;
    std::strncpy(err, message.c_str(), errlen - 1);
    err[errlen - 1] = '\0';
}

// A query on the handle's own connection, outside any named database the
// library may have.
struct HandleDatabase {
    // The handle's address goes into the name, so two open handles never share a named database
    // and a Query can find this one by name.
    explicit HandleDatabase(korva_db* db)
        : database("korva_c_api_" + std::to_string(reinterpret_cast<std::uintptr_t>(db))) {
        database.attach(db);
    }
    // The attachment lasts for one C call; the handle itself stays with the host, which may pass
    // it to the next call.
    ~HandleDatabase() { database.detach(); }
    korva::dataset::Database database;
};

}  // namespace

extern "C" {

// Gives back a handle or, on a std::exception, nullptr with the message in err. The path chooses
// the engine: a PostgreSQL server name connects over the network, and other text is taken as a
// database file.
korva_db* korva_db_open(const char* path, int create, char* err, size_t errlen) {
    try {
        if (!path || !*path) throw std::runtime_error("No database file given");
        korva::erp::install();
        if (korva::dataset::isPostgresServerName(path)) {
            // A server: the account comes from the deployment settings; an
            // empty database gets the plant when asked to create one.
            auto settings = korva::session::DeploymentSettings::load();
            std::vector<std::string> params{std::string("SERVER NAME=") + path, "USER NAME=" + settings.userName,
                                            "PASSWORD=" + settings.password};
            for (std::string& line : settings.timeoutParams()) params.push_back(std::move(line));
            auto connection = korva::dataset::openConnection(params);
            pg_conn* native = korva::dataset::nativePgHandle(*connection);
            // A server database that already holds something is opened as it is, even with create
            // set.
            if (create && korva::erp::isEmptyPgDatabase(native)) {
                // Comes before the plant is created: if the password cannot be stored this throws,
                // and no plant is left behind whose role password nobody has.
                settings.ensureRolePassword();
                korva::erp::createPgPlantDatabase(native, {settings.rolePassword, true});
                // The connection was opened while the database was still empty, so its catalogue
                // is read again now that the plant is there.
                korva::dataset::reloadPgCatalogue(*connection);
            }
            return korva::dataset::newHandle(std::move(connection));
        }
        // An existing file is not created over; create then has no effect and the file is just
        // opened below.
        if (create && !std::filesystem::exists(path)) {
            auto settings = korva::session::DeploymentSettings::load();
            settings.ensureRolePassword();
            korva::erp::createPlantDatabase(path, {settings.rolePassword, true});
        }
        return korva::dataset::newHandle(korva::dataset::openSqlite(path, false));
    } catch (const std::exception& e) {
        report(err, errlen, e.what());
        return nullptr;
    }
}

// Runs one statement with text parameters, giving 0 or -1 with the message in err. names and
// values run in parallel and must both hold nparams entries.
int korva_db_exec(korva_db* db, const char* sql, size_t nparams, const char* const* names, const char* const* values,
                  char* err, size_t errlen) {
    try {
        HandleDatabase hd(db);
        korva::dataset::Query q(hd.database.name());
        q.setSql(sql ? sql : "");
        for (size_t i = 0; i < nparams; ++i) {
            // The parameters come from the statement text, so setSql has to run first. A name the
            // statement does not use is skipped without an error.
            if (auto* p = q.params().find(names[i])) {
                if (values[i])
                    p->setAsString(values[i]);
                else {
                    // A null value pointer means SQL NULL. With no text to set, the type is given
                    // here explicitly.
                    p->dataType = korva::dataset::FieldType::String;
                    p->clear();
                }
            }
        }
        q.execSQL();
        return 0;
    } catch (const std::exception& e) {
        report(err, errlen, e.what());
        return -1;
    }
}

int korva_db_query_text(korva_db* db, const char* sql, char* out, size_t outlen, char* err, size_t errlen) {
    try {
        HandleDatabase hd(db);
        korva::dataset::Query q(hd.database.name());
        q.setSql(sql ? sql : "");
        q.open();
        // Just the first field of the first row is returned. A result without rows gives an empty
        // text and still 0, so the caller cannot tell it from a stored empty text.
        std::string text = q.isEmpty() || q.fieldCount() == 0 ? std::string() : q.field(0).asString();
        report(out, outlen, text);
        return 0;
    } catch (const std::exception& e) {
        report(err, errlen, e.what());
        return -1;
    }
}

// Ends the life of a handle from korva_db_open; it must not be passed to the other calls
// afterwards.
void korva_db_close(korva_db* db) { korva::dataset::freeHandle(db); }

}  // extern "C"
