/*
 * Owns the connection named "Data_Base" and prepares each database session on it. The constructor
 * sets the parameters and hooks Database1AfterConnect, which enables the role, then sets the
 * language settings, then the company. When a host supplies the handle, that hook does not run at
 * the start; keepSessionForReconnect takes a snapshot of the session's rows instead and registers
 * a callback that restores them on a new connection. Both callbacks hold this object's address, so
 * it must stay in place as long as the database can connect.
 */
#include "korva/session/library_database.h"

#include <openssl/crypto.h>

#include "korva/dataset/errors.h"
#include "korva/dataset/pg.h"
#include "korva/erp/pg_plant.h"
#include "korva/dataset/query.h"

namespace korva::session {

using korva::dataset::Query;

// The password entry is empty when the settings were loaded with Secrets::Leave. DEFAULT COMPANY
// is read back by Database1AfterConnect, so the two must agree on the name.
std::vector<std::string> LibraryDatabase::designTimeParams(const DeploymentSettings& s) {
    std::vector<std::string> params{
        "SERVER NAME=" + s.serverName,
        "NET PROTOCOL=TNS",
        "OPEN MODE=READ/WRITE",
        "SCHEMA CACHE SIZE=8",
        "LANGDRIVER=BLLT1PT0",
        "SQLQRYMODE=SERVER",
        "SQLPASSTHRU MODE=SHARED AUTOCOMMIT",
        "SCHEMA CACHE TIME=-1",
        "MAX ROWS=-1",
        "BATCH COUNT=200",
        "ENABLE SCHEMA CACHE=FALSE",
        "SCHEMA CACHE DIR=",
        "ENABLE BCD=FALSE",
        "ENABLE INTEGERS=FALSE",
        "LIST SYNONYMS=NONE",
        "ROWSET SIZE=20",
        "BLOBS TO CACHE=6144",
        "BLOB SIZE=8192",
        "USER NAME=" + s.userName,
        "PASSWORD=" + s.password,
        "DEFAULT COMPANY=1",
    };
    // Timeouts that are not configured add no entry at all, which leaves the connection's own
    // defaults in force.
    for (std::string& line : s.timeoutParams()) params.push_back(std::move(line));
    return params;
}

LibraryDatabase::LibraryDatabase(const DeploymentSettings& settings, RolePasswordSource rolePassword)
    : rolePassword_(std::move(rolePassword)), database_(std::make_unique<korva::dataset::Database>("Data_Base")) {
    database_->setParams(designTimeParams(settings));
    database_->AfterConnect = [this](korva::dataset::Database& db) { Database1AfterConnect(db); };
}

void LibraryDatabase::Database1AfterConnect(korva::dataset::Database& db) {
    // Asked for at each connect and held in a local variable, so it is not kept between connects.
    // An empty source function counts as no password, and connecting then fails with the message
    // below.
    std::string rolePassword = rolePassword_ ? rolePassword_() : std::string();
    if (rolePassword.empty())
        throw korva::dataset::DatasetError(
            "The password of the database role KORVA_USER is not configured: set ROLE PASSWORD in the deployment "
            "settings (" +
            DeploymentSettings::defaultPath() + ") or KORVA_ROLE_PASSWORD");
    Query q(db.name());
    // A null native handle means the connection is not to a PostgreSQL server; the role is then
    // enabled by a statement.
    if (pg_conn* server = korva::dataset::nativePgHandle(db.connection())) {
        // The server checks the password by a challenge: no statement, which
        // its log may keep, carries the clear text.
        try {
            korva::erp::enablePgModuleRole(server, rolePassword);
        } catch (const std::exception& e) {
            // Wiped here as well, since the throw skips the wipe after the block. The error goes
            // on as a DatabaseError, the kind callers of the dataset library deal with.
            OPENSSL_cleanse(rolePassword.data(), rolePassword.size());
            throw korva::dataset::DatabaseError(e.what());
        }
        OPENSSL_cleanse(rolePassword.data(), rolePassword.size());
    } else {
        // The password travels as a bound value: it never becomes part of a
        // statement text, a cache key or an error message.
        q.setSql("BEGIN SYS.DBMS_SESSION.SET_ROLE(:role_spec); END;");
        std::string spec = "KORVA_USER IDENTIFIED BY " + rolePassword;
        // From here the password is needed only inside spec, which is wiped in turn once it is
        // bound.
        OPENSSL_cleanse(rolePassword.data(), rolePassword.size());
        q.paramByName("role_spec").setAsString(spec);
        OPENSSL_cleanse(spec.data(), spec.size());
        q.execSQL();
        // The query object is used again below, so the bound password is dropped as soon as the
        // statement has run.
        q.paramByName("role_spec").clear();
    }
    q.setSql("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
    q.execSQL();
    double empresa = 1;
    try {
        std::string v = db.param("DEFAULT COMPANY");
        // An empty parameter keeps company 1, "2" selects company 2, and text that is not a number
        // falls back to 1 in the handler.
        if (!v.empty()) empresa = korva::Variant(v).toDouble();
    } catch (const korva::dataset::DatasetError&) {
        empresa = 1;  // not a number
    }
    q.setSql("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;");
    q.paramByName("empresa").setAsFloat(empresa);
    q.execSQL();
}

void LibraryDatabase::keepSessionForReconnect() {
    // Only a server's connection is lost and comes back.
    if (!korva::dataset::nativePgHandle(database_->connection())) return;
    Query q(database_->name());
    q.setSql("select name, c_value, n_value from korva.korva_session order by n_value");
    q.open();
    // A repeated call replaces the earlier snapshot. It is cleared after the query has opened, so
    // a failed read leaves the old rows in place.
    sessionRows_.clear();
    for (; !q.eof(); q.next())
        sessionRows_.push_back({q.field(0).asString(), q.field(1).asString(), q.field(2).value()});
    q.setSql("select korva.session_info('ROLE') from dual");
    q.open();
    // The role comes back only where the host's session had it: a station
    // that never enables it need not hold its password.
    const bool comPapel = !q.isEmpty() && !q.field(0).asString().empty();
    q.close();
    // The answer about the role is copied into the callback, while the rows are read from the
    // member when the connection returns.
    database_->setAfterReconnect([this, comPapel](korva::dataset::Database& db) {
        // Runs before the rows are written back, because it also sets the default company; the
        // host's saved rows follow it.
        if (comPapel) Database1AfterConnect(db);
        Query w(db.name());
        w.setSql("insert into korva.korva_session (name, c_value, n_value) values (:name, :c_value, :n_value)");
        for (const SessionRow& row : sessionRows_) {
            w.paramByName("name").setAsString(row.name);
            w.paramByName("c_value").setAsString(row.text);
            // Handed over as the Variant it was read as, with no conversion to a number on the
            // way.
            w.paramByName("n_value").value = row.number;
            w.execSQL();
        }
    });
}

// Finds the connection by its name, and changes the company for this database session with the
// same call the connect steps use.
void LibraryDatabase::SetEmpresa(double codigo_empresa) {
    Query q("Data_Base");
    q.setSql("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;");
    q.paramByName("empresa").setAsFloat(codigo_empresa);
    q.execSQL();
}

}  // namespace korva::session
