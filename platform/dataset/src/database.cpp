/*
 * Ties named databases, their connections and the queries registered with them together. A
 * Database is in a process-wide list from construction to destruction; lookups by name and
 * operations spanning all databases walk that list. Its connection is either opened from the
 * parameter lines or shared with a host's handle through attach(), and registered queries are
 * closed before the connection is given up. Handles have a set of their own, consulted before a
 * handle is dereferenced.
 */
#include "korva/dataset/database.h"

#include <strings.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "korva/dataset/errors.h"
#include "korva/dataset/query.h"

// The C handle. It only exists for handles this library opened: a pointer the
// registry does not know is not dereferenced at all.
struct korva_db {
    // Shared with each Database attached to the handle, so the connection lives until its last
    // holder lets go.
    std::shared_ptr<korva::dataset::Connection> connection;
};

namespace korva::dataset {
namespace {

// Built on first use, so a Database with static storage in another source file can register during
// start-up, and the list outlives it at exit.
std::vector<Database*>& registry() {
    static std::vector<Database*> r;
    return r;
}

std::set<korva_db*>& liveHandles() {
    static std::set<korva_db*> h;
    return h;
}

// Lengths are compared first because a string_view need not end in a zero: "Data" and "DATA_BASE"
// (4 and 9) differ without reading a character.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::shared_ptr<Connection> connectionOf(korva_db* handle) {
    if (!handle || !liveHandles().count(handle)) throw DatabaseError("Database handle owned by a different session");
    return handle->connection;
}

korva_db* newHandle(std::shared_ptr<Connection> connection) {
    auto* h = new korva_db{std::move(connection)};
    liveHandles().insert(h);
    return h;
}

// Erasing first makes a second call for the same handle return quietly, and handlers run by
// close() already find the handle unknown. The delete comes last, once the databases using it have
// detached.
void freeHandle(korva_db* handle) {
    if (!handle || !liveHandles().erase(handle)) return;
    for (Database* db : registry())
        if (db->handle() == handle) db->close();
    delete handle;
}

Database::Database(std::string name) : name_(std::move(name)) { registry().push_back(this); }

Database::~Database() {
    try {
        close();
    } catch (...) {
        // A destructor cannot report; the connection is dropped either way.
    }
    // Queries can stay registered after close(), so each is told to drop its pointer to this
    // object.
    for (Query* q : std::vector<Query*>(queries_)) q->forgetDatabase();
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

// Duplicate names are not refused; the database constructed first wins.
Database* Database::find(std::string_view name) {
    for (Database* db : registry())
        if (sameName(db->name_, name)) return db;
    return nullptr;
}

Database& Database::byName(std::string_view name) {
    if (Database* db = find(name)) return *db;
    throw DatasetError("Unknown database: " + std::string(name));
}

void Database::setParams(std::vector<std::string> lines) {
    if (connected())
        throw DatasetError("Cannot change the parameters of database '" + name_ + "' while it is connected");
    params_ = std::move(lines);
}

// Splits at the first '=' only, so "SERVER NAME=host=a dbname=b" gives "host=a dbname=b". An
// absent name and an empty value both give "".
std::string Database::param(std::string_view name) const {
    for (const std::string& line : params_) {
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (sameName(std::string_view(line).substr(0, eq), name)) return line.substr(eq + 1);
    }
    return {};
}

void Database::open() {
    if (connected()) return;
    connection_ = openConnection(params_);
    // A connection that comes back by itself gets the session set up again.
    connection_->setReconnectHandler([this] {
        // AfterConnect is looked up at the moment of reconnection, so a handler assigned after
        // open() is used too.
        if (AfterConnect) AfterConnect(*this);
    });
    if (AfterConnect) {
        try {
            AfterConnect(*this);
        } catch (...) {
            connection_.reset();  // half-set-up sessions must not be used
            throw;
        }
    }
}

// An attached connection is only released, not closed for the host. One opened here loses its
// handler first, since the handler points at this object and another holder may keep the
// connection alive.
void Database::close() {
    closeDataSets();
    if (attached()) {
        detach();
        return;
    }
    if (connection_) connection_->setReconnectHandler({});
    connection_.reset();
}

// AfterConnect does not run for an attached handle; only the afterReconnect_ action is installed.
void Database::attach(korva_db* handle) {
    auto conn = connectionOf(handle);
    if (connected())
        throw DatasetError("Database '" + name_ + "' is already connected; close it before attaching a handle");
    connection_ = std::move(conn);
    handle_ = handle;
    if (afterReconnect_) connection_->setReconnectHandler([this] { afterReconnect_(*this); });
}

// On a connection opened by open() the action is merely stored, and AfterConnect stays in charge;
// it takes effect at the next attach().
void Database::setAfterReconnect(std::function<void(Database&)> action) {
    afterReconnect_ = std::move(action);
    if (attached()) {
        if (afterReconnect_)
            connection_->setReconnectHandler([this] { afterReconnect_(*this); });
        else
            connection_->setReconnectHandler({});
    }
}

void Database::detach() {
    closeDataSets();
    // The handle outlives this object: no action may point at it.
    if (afterReconnect_ && connection_) connection_->setReconnectHandler({});
    handle_ = nullptr;
    connection_.reset();  // the handle keeps the host's connection alive
}

// Connects when needed, so startTransaction() can open the database, while commit() and rollback()
// refuse when it is not connected.
Connection& Database::connection() {
    open();
    return *connection_;
}

void Database::startTransaction() {
    Connection& c = connection();
    if (c.inTransaction()) throw DatasetError("A transaction is already active on database '" + name_ + "'");
    c.begin();
}

void Database::commit() {
    if (!connected()) throw DatasetError("Database '" + name_ + "' is not connected");
    connection_->commit();
}

void Database::rollback() {
    if (!connected()) throw DatasetError("Database '" + name_ + "' is not connected");
    connection_->rollback();
}

bool Database::inTransaction() const { return connected() && connection_->inTransaction(); }

std::vector<std::string> Database::withOpenTransaction() {
    std::vector<std::string> names;
    for (const Database* db : registry())
        if (db->inTransaction()) names.push_back(db->name_);
    return names;
}

void Database::endReadTransactions() {
    for (Database* db : registry())
        if (db->connected()) db->connection_->endReadTransaction();
}

std::size_t Database::rereadInterruptedLists() {
    std::size_t n = 0;
    for (Database* db : registry()) {
        // Reading runs handlers that may close other queries: work on a copy.
        const auto qs = db->queries_;
        for (Query* q : qs) {
            // Must come before q is used: an earlier refresh may have closed or destroyed it.
            if (std::find(db->queries_.begin(), db->queries_.end(), q) == db->queries_.end()) continue;
            // Refreshing closes and reopens the query, so one being edited or holding unwritten
            // changes is left as it is and not counted.
            if (!q->readInterrupted() || q->state() != DataSetState::Browse || q->updatesPending()) continue;
            q->refresh();
            ++n;
        }
    }
    return n;
}

void Database::closeDataSets() {
    // Closing runs handlers that may close other queries: work on a copy.
    auto qs = queries_;
    for (Query* q : qs)
        if (std::find(queries_.begin(), queries_.end(), q) != queries_.end()) q->close();
}

// Registering twice keeps one entry, so closeDataSets() visits a query once.
void Database::registerQuery(Query* q) {
    if (std::find(queries_.begin(), queries_.end(), q) == queries_.end()) queries_.push_back(q);
}

void Database::unregisterQuery(Query* q) {
    queries_.erase(std::remove(queries_.begin(), queries_.end(), q), queries_.end());
}

}  // namespace korva::dataset
