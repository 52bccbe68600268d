#pragma once
// One named database per user of the plant, each its own session on the
// test server.

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "korva/dataset/database.h"
#include "korva/dataset/pg.h"
#include "korva/dataset/query.h"

namespace korva::testsupport {

// Runs engine SQL on a libpq connection; the first value of the result
// ("" when none). A failure fails the test.
inline std::string runNative(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    const auto st = PQresultStatus(r);
    std::string out = st == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) ADD_FAILURE() << PQresultErrorMessage(r);
    PQclear(r);
    return out;
}

// The same on a connection of its own to URI.
inline std::string runNative(const std::string& uri, const std::string& sql) {
    PGconn* c = PQconnectdb(uri.c_str());
    std::string out = runNative(c, sql);
    PQfinish(c);
    return out;
}

struct PgSession {
    PgSession(const std::string& name, const std::string& uri, double lockTimeout = 10) : db(name) {
        db.setParams({"SERVER NAME=" + uri, "LOCK TIMEOUT=" + std::to_string(lockTimeout)});
    }
    std::unique_ptr<korva::dataset::Query> open(const std::string& sql) {
        auto q = std::make_unique<korva::dataset::Query>(db.name());
        q->setSql(sql);
        q->open();
        return q;
    }
    std::string text(const std::string& sql) {
        auto q = open(sql);
        return q->isEmpty() ? std::string() : q->field(0).asString();
    }
    std::int64_t exec(const std::string& sql,
                      std::initializer_list<std::pair<const char*, korva::Variant>> params = {}) {
        korva::dataset::Query q(db.name());
        q.setSql(sql);
        for (auto& [n, v] : params) q.paramByName(n).value = v;
        q.execSQL();
        return q.rowsAffected();
    }
    // The first column of every row, in the order read.
    static std::vector<std::int64_t> keys(korva::dataset::Query& q) {
        std::vector<std::int64_t> out;
        for (; !q.eof(); q.next()) out.push_back(q.field(0).asInteger());
        return out;
    }
    PGconn* native() { return korva::dataset::nativePgHandle(db.connection()); }
    // Ends this session on the server, as a dropped network would.
    void killFrom(PgSession& other) {
        const int pid = PQbackendPID(native());
        PQclear(PQexec(other.native(), ("select pg_terminate_backend(" + std::to_string(pid) + ")").c_str()));
    }
    korva::dataset::Database db;
};

}  // namespace korva::testsupport
