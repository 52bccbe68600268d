/*
 * Runs Oracle-style SQL on SQLite behind the Connection and Cursor interfaces. A text is
 * translated against a catalogue read from the database, prepared or taken from the idle
 * statements, bound by name, and then either run to its end or handed to a cursor that stays one
 * row ahead of its reader. Cursors share ownership of their connection and register with it while
 * rows are left, so that it can empty them into memory before a write. Sequence values handed out
 * are noted on the connection, because a rollback has to be followed by writing them back.
 */
#include <sqlite3.h>
#include "korva/sql/ascii.h"
#include <strings.h>

#include <deque>
#include <map>
#include <set>
#include <unordered_map>

#include "korva/dataset/errors.h"
#include "korva/dataset/pg.h"
#include "korva/dataset/sqlite.h"
#include "korva/sql/oracle_adapter.h"
#include "korva/sql/sqlite_functions.h"
#include "sqlite_errors.h"

namespace korva::dataset {
namespace {

using korva::sql::Catalogue;
using korva::sql::Translation;

// Sequence values taken on this connection since its last commit. The engine
// undoes the counter's update with a rollback, but a sequence is not
// transactional: a value handed out stays used, so the counter is written
// again after every rollback.
struct SequenceState {
    // Keyed by the upper-cased sequence name. Of several values taken, the highest is kept: after
    // 41 and 42 the entry holds 42, which is enough to restore the counter.
    std::map<std::string, sqlite3_int64> taken;
};

// Runs in the middle of the statement that calls it and on the same database handle, so the
// counter's update belongs to that statement's transaction and is undone with it. With LAST_VALUE
// 41 and INCREMENT_BY 1 it returns 42 and notes 42 in the connection's SequenceState.
void nextvalFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* state = static_cast<SequenceState*>(sqlite3_user_data(ctx));
    sqlite3* db = sqlite3_context_db_handle(ctx);
    if (argc != 1 || sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_error(ctx, "ORA-02289: sequence does not exist", -1);
        return;
    }
    std::string name = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    name = sql::upperAscii(name);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(
            db,
            "UPDATE KORVA_SEQUENCES SET LAST_VALUE = LAST_VALUE + INCREMENT_BY WHERE NAME = ?1 RETURNING LAST_VALUE",
            -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        sqlite3_result_error(ctx, "ORA-02289: sequence does not exist", -1);
        return;
    }
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    // SQLITE_DONE without a row means that no counter has this name, so it is an error here too.
    // The message is built before the finalize, which may reset the engine's text.
    if (rc != SQLITE_ROW) {
        std::string msg = rc == SQLITE_DONE
                              ? "ORA-02289: sequence does not exist"
                              : std::string("ORA-02289: sequence could not be read: ") + sqlite3_errmsg(db);
        sqlite3_finalize(st);
        sqlite3_result_error(ctx, msg.c_str(), -1);
        return;
    }
    sqlite3_int64 value = sqlite3_column_int64(st, 0);
    // The update is stepped to its end so that it completes before it is finalized.
    while (sqlite3_step(st) == SQLITE_ROW) {}
    sqlite3_finalize(st);
    auto& t = state->taken[name];
    if (value > t) t = value;
    sqlite3_result_int64(ctx, value);
}

// Looks for fragments of the declared type, and the first hit wins, so the order of the tests
// matters. TIMESTAMP gives DateTime, NUMBER(10) gives Float, and VARCHAR2(20) passes the numeric
// tests and ends as String.
FieldType typeFromDeclaration(const char* decl) {
    if (!decl) return FieldType::Unknown;
    const std::string d = sql::upperAscii(decl);
    if (d.find("DATE") != std::string::npos || d.find("TIME") != std::string::npos) return FieldType::DateTime;
    if (d.find("CLOB") != std::string::npos || d.find("MEMO") != std::string::npos) return FieldType::Memo;
    if (d.find("BLOB") != std::string::npos || d.find("RAW") != std::string::npos) return FieldType::Blob;
    if (d.find("INT") != std::string::npos) return FieldType::Integer;
    if (d.find("NUM") != std::string::npos || d.find("REAL") != std::string::npos ||
        d.find("FLOA") != std::string::npos || d.find("DOUB") != std::string::npos ||
        d.find("DEC") != std::string::npos)
        return FieldType::Float;
    if (d.find("CHAR") != std::string::npos || d.find("TEXT") != std::string::npos) return FieldType::String;
    return FieldType::Unknown;
}

// The stored value decides the kind of Variant, since SQLite lets a value differ from its column's
// declared type. The field type matters for text alone: in a DateTime column, text that parses as
// ISO becomes a DateTime, and text that does not stays a string rather than being lost.
Variant readColumn(sqlite3_stmt* st, int i, FieldType type) {
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL: return Variant();
        case SQLITE_INTEGER: return Variant(static_cast<std::int64_t>(sqlite3_column_int64(st, i)));
        case SQLITE_FLOAT: return Variant(sqlite3_column_double(st, i));
        case SQLITE_BLOB: {
            // The pointer is fetched before the byte count, the order SQLite asks for, because
            // fetching may convert the value and change its size.
            auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, i));
            return Variant(Bytes(p, p + sqlite3_column_bytes(st, i)));
        }
        default: {
            const auto* p = sqlite3_column_text(st, i);
            std::string s(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
            if (type == FieldType::DateTime)
                if (auto d = DateTime::fromIso(s)) return Variant(*d);
            return Variant(std::move(s));
        }
    }
}

class SqliteConnection;

// The field type of a result column, from the statement alone: the column's
// declared type where the engine knows it (a table column, also through
// subqueries and aliases), else the type the adapter worked out from the
// Oracle text; a bare parameter takes its bound value's type. Never from the
// rows: a null, a number or a date-like text in the first row must not decide
// what every row of the column may hold.
FieldType columnType(sqlite3_stmt* st, int i, const std::string& statementType, const BoundStatement& values) {
    FieldType t = typeFromDeclaration(sqlite3_column_decltype(st, i));
    if (t != FieldType::Unknown) return t;
    // A leading colon marks a bare parameter: ":P1" finds the bound value named "p1", as the
    // comparison skips the colon and ignores case. A bound integer gives Float here, and a bound
    // null, which says nothing about the type, gives String.
    if (!statementType.empty() && statementType[0] == ':') {
        for (const auto& [name, value] : values.values) {
            if (strcasecmp(name.c_str(), statementType.c_str() + 1) != 0) continue;
            switch (value.kind()) {
                case Variant::Kind::Integer:
                case Variant::Kind::Float: return FieldType::Float;
                case Variant::Kind::DateTime: return FieldType::DateTime;
                case Variant::Kind::Bytes: return FieldType::Blob;
                default: return FieldType::String;
            }
        }
        return FieldType::String;
    }
    t = typeFromDeclaration(statementType.c_str());
    if (t == FieldType::Integer) t = FieldType::Float;  // computed numbers are the server's NUMBER
    return t == FieldType::Unknown ? FieldType::String : t;
}

// Stands one row ahead of its reader: whenever haveRow_ is set, the statement is on a row that
// next() has not handed out yet. This way the end of the data is known together with the last row,
// and the statement can be let go without waiting for another call. Once readRest() has run, rows
// come from rest_ instead.
class SqliteCursor : public Cursor {
public:
    SqliteCursor(std::shared_ptr<SqliteConnection> owner, sqlite3_stmt* st, std::vector<ColumnInfo> columns);
    ~SqliteCursor() override;
    const std::vector<ColumnInfo>& columns() const override { return columns_; }
    bool next(std::vector<Variant>& row) override;
    // Reads the rows not read yet into memory and lets the statement go.
    void readRest();

private:
    bool step();
    [[noreturn]] void fail();

    std::shared_ptr<SqliteConnection> owner_;
    // Null once the statement was given back or finalized; release() accepts null, so the
    // destructor needs no test of its own.
    sqlite3_stmt* st_;
    std::vector<ColumnInfo> columns_;
    bool haveRow_ = false;
    bool done_ = false;
    bool readAll_ = false;  // the rest is in rest_
    std::deque<std::vector<Variant>> rest_;
};

class SqliteConnection : public Connection, public std::enable_shared_from_this<SqliteConnection> {
public:
    explicit SqliteConnection(sqlite3* db) : db_(db) { setUp(); }
    // No cursor can still be reading here, because each one holds a shared_ptr to the connection.
    // The idle statements are finalized before the handle is closed.
    ~SqliteConnection() override {
        for (auto& [text, st] : idle_) sqlite3_finalize(st);
        sqlite3_close_v2(db_);
    }

    // A statement that ran to its end (or was abandoned) goes back to the
    // connection: screens open the same texts again and again, and preparing
    // costs more than reading the first rows.
    void release(sqlite3_stmt* st) {
        if (!st) return;
        // The reset ends the statement's hold on the read snapshot; clearing the bindings keeps
        // old values from reaching the next user of the same text.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (idle_.size() >= kIdleStatements) {
            sqlite3_finalize(st);
            return;
        }
        idle_.emplace(sqlite3_sql(st), st);
    }

    // A statement still reading (a list read as it is shown) keeps the
    // connection's read snapshot; a write from a snapshot older than another
    // connection's commit is refused as busy. Before this connection writes,
    // the rows those statements have not read yet are read into memory, so
    // that the write starts from the database as it is now.
    void reading(SqliteCursor* c, bool on) {
        if (on)
            reading_.insert(c);
        else
            reading_.erase(c);
    }
    void endReadSnapshot() {
        // The loop works on a copy because readRest() calls reading(this, false), which erases
        // from reading_ and would invalidate an iterator over it.
        const std::vector<SqliteCursor*> cursors(reading_.begin(), reading_.end());
        for (SqliteCursor* c : cursors) c->readRest();
    }

    std::unique_ptr<Cursor> query(const BoundStatement& statement) override {
        const Translation& t = translate(statement.sql);
        if (t.block || t.statements.size() != 1)
            throw DatasetError("The statement does not return rows; run it instead of opening it");
        // Taking a sequence's next value writes its counter.
        if (!inTransaction() && t.statements[0].text.find("KORVA_NEXTVAL") != std::string::npos) endReadSnapshot();
        sqlite3_stmt* st = prepare(t.statements[0], statement);
        if (sqlite3_column_count(st) == 0) {  // opening must never write
            release(st);
            throw DatasetError("The statement does not return rows; run it instead of opening it");
        }
        std::vector<ColumnInfo> columns(static_cast<std::size_t>(sqlite3_column_count(st)));
        const auto& types = t.statements[0].columnTypes;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            columns[i].name = sqlite3_column_name(st, static_cast<int>(i));
            columns[i].type =
                columnType(st, static_cast<int>(i), i < types.size() ? types[i] : std::string(), statement);
        }
        // If the first step fails, the cursor's constructor has finalized the statement through
        // fail() before throwing, so st must not be used in the handler.
        try {
            return std::make_unique<SqliteCursor>(shared_from_this(), st, std::move(columns));
        } catch (...) {
            afterFailure();
            throw;
        }
    }

    // Returns the number of changed rows for a single statement and -1 for a block, where one
    // count would have no clear meaning. Outside a transaction the open cursors are emptied first;
    // inside one started by begin() that has been done already. An error while emptying them stops
    // the call before anything is written.
    std::int64_t execute(const BoundStatement& statement) override {
        const Translation& t = translate(statement.sql);
        if (!inTransaction()) endReadSnapshot();
        if (!t.block) {
            std::int64_t n = run(t.statements.at(0), statement);
            afterSuccess();
            return n;
        }
        // An anonymous block is atomic, as on the server.
        const bool ownTransaction = !inTransaction();
        exec("SAVEPOINT KORVA_BLOCK");
        try {
            for (const auto& s : t.statements) run(s, statement);
        } catch (const std::exception& failure) {
            // Throws by itself when the undo fails, with both messages; otherwise the block's own
            // error is rethrown below.
            undoBlock(failure, ownTransaction);
            afterFailure();
            throw;
        }
        // Releasing the outermost savepoint commits, so a block that opened its own transaction is
        // stored here, while a block inside a caller's transaction still waits for commit().
        exec("RELEASE KORVA_BLOCK");
        afterSuccess();
        return -1;
    }

    // The order matters. A transaction left over from a failed rollback must go first, as BEGIN
    // cannot be nested, and the open cursors must give up their old snapshot before IMMEDIATE asks
    // for the write lock. Taking that lock now means a busy database shows at the start and not
    // halfway through the work.
    void begin() override {
        settleFailedRollback();
        endReadSnapshot();
        exec("BEGIN IMMEDIATE");
    }
    void commit() override {
        if (rollbackFailed_) {
            // Part of the work may be undone already: committing the rest
            // would store half of it.
            settleFailedRollback();
            throw DatabaseError(
                "ORA-02091: transaction rolled back: an earlier rollback had failed, nothing was committed", 2091);
        }
        exec("COMMIT");
        sequences_.taken.clear();
    }
    // A rollback that fails is reported, and the connection refuses to commit
    // until the transaction is really gone.
    void rollback() override {
        // ROLLBACK without an open transaction is an error in SQLite, and the engine may already
        // have ended the transaction itself after a severe error. In that case only the counters
        // are left to restore.
        if (!sqlite3_get_autocommit(db_)) {
            char* err = nullptr;
            if (sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, &err) != SQLITE_OK) {
                const int code = sqlite3_extended_errcode(db_);
                std::string m = err ? err : sqlite3_errmsg(db_);
                sqlite3_free(err);
                // The flag is set only if the transaction is still open, since a ROLLBACK can
                // report an error and yet have ended it.
                if (!sqlite3_get_autocommit(db_)) rollbackFailed_ = true;
                afterFailure();
                throw DatabaseError("The transaction could not be rolled back: " +
                                        sqlite_detail::oracleMessage(db_, code, m, "ROLLBACK"),
                                    code);
            }
        }
        rollbackFailed_ = false;
        // Comes after the rollback, so that the restored counters are not undone along with the
        // rest.
        afterFailure();
    }
    bool inTransaction() const override { return !sqlite3_get_autocommit(db_); }
    std::string describe() const override {
        const char* f = sqlite3_db_filename(db_, "main");
        return std::string("SQLite ") + sqlite3_libversion() + " " + (f ? f : "");
    }

    sqlite3* db() const { return db_; }
    std::size_t prepared() const { return prepared_; }
    std::size_t translations() const { return translator_.size(); }

    // The engine's last error in the server's form; finalize the failed
    // statement only after this, since finalizing may reset the message.
    DatabaseError lastError(const std::string& sql) {
        int code = sqlite3_extended_errcode(db_);
        return DatabaseError(sqlite_detail::oracleMessage(db_, code, sqlite3_errmsg(db_), sql), code);
    }

    // Inside a transaction the taken values are kept, because a later rollback would still undo
    // their counters.
    void afterSuccess() {
        if (!inTransaction()) sequences_.taken.clear();
    }

    // Writes back the counters of sequences whose values were handed out
    // before a rollback undid the counter update.
    void afterFailure() {
        if (sequences_.taken.empty()) return;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "UPDATE KORVA_SEQUENCES SET LAST_VALUE = MAX(LAST_VALUE, ?1) WHERE NAME = ?2", -1,
                               &st, nullptr) == SQLITE_OK) {
            for (const auto& [name, value] : sequences_.taken) {
                sqlite3_bind_int64(st, 1, value);
                sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_step(st);
                sqlite3_reset(st);
            }
        }
        sqlite3_finalize(st);
        // Within a transaction the values stay noted, because the update just made would be lost
        // in a full rollback and has to be repeated then.
        if (!inTransaction()) sequences_.taken.clear();
    }

private:
    // Undoes a failed block; when that fails too, both are reported and no
    // transaction the block began stays open.
    void undoBlock(const std::exception& failure, bool ownTransaction) {
        char* err = nullptr;
        if (sqlite3_exec(db_, "ROLLBACK TO KORVA_BLOCK; RELEASE KORVA_BLOCK", nullptr, nullptr, &err) == SQLITE_OK)
            return;
        std::string m = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        // The block's own transaction holds nothing else, so a full ROLLBACK is tried as a second
        // way out. The flag is set only if the transaction is open even after that.
        if (ownTransaction && !sqlite3_get_autocommit(db_) &&
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK && !sqlite3_get_autocommit(db_))
            rollbackFailed_ = true;
        // The caller's transaction may now hold half of the block. It is not rolled back here,
        // since it also holds the caller's earlier work, but the flag makes commit() refuse it.
        if (!ownTransaction) rollbackFailed_ = true;
        throw DatabaseError(std::string(failure.what()) + "\nThe block's changes could not be rolled back: " + m);
    }

    // After a failed rollback: try again before anything else runs.
    void settleFailedRollback() {
        if (!rollbackFailed_) return;
        if (!sqlite3_get_autocommit(db_) && sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK &&
            !sqlite3_get_autocommit(db_))
            throw DatabaseError("The transaction could not be rolled back: " + std::string(sqlite3_errmsg(db_)) +
                                "; close the program and open it again");
        rollbackFailed_ = false;
    }

    void setUp() {
        sqlite3_extended_result_codes(db_, 1);
        // Waits up to 10000 milliseconds for another connection's lock before reporting busy.
        sqlite3_busy_timeout(db_, 10000);
        // An unknown "identifier" must be an error, not a string literal.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        exec("PRAGMA foreign_keys = ON");
        exec("PRAGMA case_sensitive_like = ON");  // the server's LIKE tells case apart
        // Switching to WAL writes to the database file, so a read-only database is left in its
        // present mode. With WAL, readers can go on while another connection writes.
        if (!sqlite3_db_readonly(db_, "main")) exec("PRAGMA journal_mode = WAL");
        korva::sql::registerOracleFunctions(db_);
        // The function gets the address of sequences_, so the connection object must stay where it
        // was built. It is not marked deterministic, which lets the engine call it afresh for each
        // row.
        sqlite3_create_function_v2(db_, "KORVA_NEXTVAL", 1, SQLITE_UTF8, &sequences_, nextvalFunction, nullptr, nullptr,
                                   nullptr);
    }

    void exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string m = err ? err : "unknown error";
            sqlite3_free(err);
            throw DatabaseError(sqlite_detail::oracleMessage(db_, sqlite3_extended_errcode(db_), m, sql),
                                sqlite3_extended_errcode(db_));
        }
    }

    // Gives -1 when the version cannot be read. SQLite changes this number with every change to
    // the schema, also one made by another connection, so comparing it is enough to notice new
    // tables.
    int schemaVersion() {
        sqlite3_stmt* st = nullptr;
        int v = -1;
        if (sqlite3_prepare_v2(db_, "PRAGMA schema_version", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return v;
    }

    void loadCatalogue() {
        Catalogue catalogue;
        sqlite3_stmt* st = nullptr;
        // RETURN_TYPE is newer than some plant files: read it when it is there.
        if (sqlite3_prepare_v2(db_, "SELECT NAME, KIND, RETURN_TYPE FROM KORVA_CATALOGUE", -1, &st, nullptr) !=
            SQLITE_OK) {
            sqlite3_finalize(st);
            st = nullptr;
            // The NULL stands in for the third column, so the loop below can use the same column
            // numbers for both forms. If this fails as well, st stays null and the loop is
            // skipped.
            sqlite3_prepare_v2(db_, "SELECT NAME, KIND, NULL FROM KORVA_CATALOGUE", -1, &st, nullptr);
        }
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            std::string name = text(st, 0);
            std::string kind = text(st, 1);
            if (kind == "SCHEMA")
                catalogue.schemas.insert(name);
            else if (kind == "FUNCTION")
                catalogue.objects[name] = Catalogue::Kind::Function;
            else if (kind == "PROCEDURE")
                catalogue.objects[name] = Catalogue::Kind::Procedure;
            else if (kind == "SEQUENCE")
                catalogue.objects[name] = Catalogue::Kind::Sequence;
            // A function without a recorded return type gets no entry, which keeps it apart from
            // one whose type is known.
            if (kind == "FUNCTION" && sqlite3_column_type(st, 2) != SQLITE_NULL)
                catalogue.functionTypes[name] = text(st, 2);
        }
        sqlite3_finalize(st);
        // Tables and their declared column types: result columns are typed
        // from them, and quoted names are checked against their exact case.
        st = nullptr;
        // Sorting by c.cid makes push_back store the columns in the order the table declares them.
        if (sqlite3_prepare_v2(
                db_,
                "SELECT m.name, c.name, c.type FROM (SELECT name FROM sqlite_schema WHERE type IN ('table','view') "
                "UNION ALL SELECT name FROM sqlite_temp_schema WHERE type IN ('table','view')) m, "
                "pragma_table_info(m.name) c ORDER BY m.name, c.cid",
                -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) catalogue.tables[text(st, 0)].push_back({text(st, 1), text(st, 2)});
        }
        sqlite3_finalize(st);
        translator_.setCatalogue(std::move(catalogue));
    }

    // The byte count is used instead of the terminating zero, so text with a zero byte inside is
    // kept whole. Null becomes an empty string.
    static std::string text(sqlite3_stmt* st, int i) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st, i))) : std::string();
    }

    // Refreshes the catalogue if needed before translating. A text without any statement is
    // refused here, so query() and execute() can count on at least one. Errors of the translator
    // leave as DatabaseError with their Oracle code.
    const Translation& translate(const std::string& oracle) {
        int v = schemaVersion();
        if (v != catalogueVersion_) {  // the schema changed: the catalogue may have too
            loadCatalogue();
            catalogueVersion_ = v;
        }
        try {
            const Translation& t = translator_.translate(oracle);
            if (t.statements.empty())
                throw DatabaseError("ORA-00900: invalid SQL statement: the text holds no statement", 900);
            return t;
        } catch (const korva::sql::TranslationError& e) {
            throw DatabaseError(e.oracleMessage(), e.oracleCode());
        }
    }

    // Returns a statement with every parameter bound, which the caller must release() or finalize.
    sqlite3_stmt* prepare(const korva::sql::Statement& s, const BoundStatement& values) {
        sqlite3_stmt* st = nullptr;
        if (auto it = idle_.find(s.text); it != idle_.end()) {
            st = it->second;
            // Taken out of the idle set while in use, so a second cursor on the same text gets a
            // statement of its own and cannot reset this one.
            idle_.erase(it);
        } else if (sqlite3_prepare_v2(db_, s.text.c_str(), static_cast<int>(s.text.size()), &st, nullptr) !=
                   SQLITE_OK) {
            DatabaseError e = lastError(s.text);
            sqlite3_finalize(st);
            throw e;
        } else {
            // Counts real preparations only; a statement reused from idle_ adds nothing.
            ++prepared_;
        }
        // The names in s.params stand in the order of the statement's parameters, and SQLite
        // numbers those from 1: with A and B, A is bound at 1 and B at 2. Bound values that this
        // statement does not name are ignored, which a block needs because all its statements
        // share one set of values.
        for (std::size_t i = 0; i < s.params.size(); ++i) {
            const Variant* v = nullptr;
            for (const auto& [name, value] : values.values)
                if (strcasecmp(name.c_str(), s.params[i].c_str()) == 0) {
                    v = &value;
                    break;
                }
            if (!v) {
                release(st);
                throw DatabaseError("ORA-01008: not all variables bound (:" + s.params[i] + ")");
            }
            bindValue(st, static_cast<int>(i + 1), *v);
        }
        return st;
    }

    // SQLITE_TRANSIENT makes the engine copy the bytes during the call. Without it the statement
    // would point into local strings that are gone before the first step.
    static void bindValue(sqlite3_stmt* st, int n, const Variant& v) {
        switch (v.kind()) {
            case Variant::Kind::Null: sqlite3_bind_null(st, n); break;
            case Variant::Kind::Integer: sqlite3_bind_int64(st, n, v.toInt()); break;
            case Variant::Kind::Float: sqlite3_bind_double(st, n, v.toDouble()); break;
            case Variant::Kind::Text: {
                std::string s = v.toString();
                if (s.empty())
                    sqlite3_bind_null(st, n);  // the server's empty string is null
                else
                    sqlite3_bind_text(st, n, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
                break;
            }
            case Variant::Kind::DateTime: {
                // Dates are stored as ISO text, the form that readColumn() parses back for
                // DateTime columns.
                std::string s = v.toDateTime().toIso();
                sqlite3_bind_text(st, n, s.c_str(), -1, SQLITE_TRANSIENT);
                break;
            }
            case Variant::Kind::Bytes: {
                const Bytes& b = v.bytes();
                if (b.empty())
                    sqlite3_bind_null(st, n);
                else
                    sqlite3_bind_blob(st, n, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
                break;
            }
        }
    }

    // Steps to the end and drops any rows, so a SELECT inside a block runs without returning
    // anything. A failed statement is finalized and does not go back to the idle ones.
    std::int64_t run(const korva::sql::Statement& s, const BoundStatement& values) {
        sqlite3_stmt* st = prepare(s, values);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
        if (rc != SQLITE_DONE) {
            DatabaseError e = lastError(s.text);
            sqlite3_finalize(st);
            afterFailure();
            throw e;
        }
        // Asked before release(), which may finalize the statement. For a read-only statement the
        // engine's change count would still be that of an earlier write, so 0 is returned instead.
        const bool writes = !sqlite3_stmt_readonly(st);
        release(st);
        return writes ? sqlite3_changes64(db_) : 0;
    }

    sqlite3* db_;
    SequenceState sequences_;
    // Differs from every real version and from the -1 of a failed read, so the first translation
    // always loads the catalogue.
    int catalogueVersion_ = -2;
    // Bounded like the idle statements: every search word is a text of its own.
    korva::sql::Translator translator_{Catalogue{}, korva::sql::Dialect::SQLite, kTranslations};
    static constexpr std::size_t kIdleStatements = 64;
    static constexpr std::size_t kTranslations = 256;
    // Keyed by the statement's own SQL text. It is a multimap because two cursors open on one text
    // at the same time each give back a statement.
    std::unordered_multimap<std::string, sqlite3_stmt*> idle_;
    std::size_t prepared_ = 0;
    // Set while a transaction may hold half-undone work; begin() and commit() settle it before
    // going on.
    bool rollbackFailed_ = false;
    // Plain pointers without ownership: a cursor leaves the set when its rows run out, on an
    // error, and at the latest in its destructor.
    std::set<SqliteCursor*> reading_;
};

SqliteCursor::~SqliteCursor() {
    owner_->reading(this, false);
    owner_->release(st_);
}

// The first step is made here, so an error in running the query shows on opening and not on the
// first next(). A cursor without rows is not registered, as it has nothing left to read into
// memory.
SqliteCursor::SqliteCursor(std::shared_ptr<SqliteConnection> owner, sqlite3_stmt* st, std::vector<ColumnInfo> columns)
    : owner_(std::move(owner)), st_(st), columns_(std::move(columns)) {
    if (!step()) fail();
    if (haveRow_) owner_->reading(this, true);
}

// The error is copied out before the finalize. Clearing st_ keeps the destructor from giving the
// dead statement back; when the constructor calls this, no destructor runs, so the finalize here
// is the only one.
void SqliteCursor::fail() {
    DatabaseError e = owner_->lastError("");
    sqlite3_finalize(st_);
    st_ = nullptr;
    owner_->reading(this, false);
    owner_->afterFailure();
    throw e;
}

void SqliteCursor::readRest() {
    while (haveRow_) {
        std::vector<Variant> row(columns_.size());
        for (std::size_t i = 0; i < columns_.size(); ++i)
            row[i] = readColumn(st_, static_cast<int>(i), columns_[i].type);
        // Stored before the step, because stepping moves the statement off this row and its column
        // values are no longer valid. With three rows and the first handed out, rest_ receives the
        // second and third.
        rest_.push_back(std::move(row));
        if (!step()) fail();
    }
    readAll_ = true;
    owner_->reading(this, false);
    owner_->release(st_);
    st_ = nullptr;
}

// False means an error, not the end of the data: the end returns true with haveRow_ cleared and
// done_ set.
bool SqliteCursor::step() {
    int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) {
        haveRow_ = true;
        return true;
    }
    haveRow_ = false;
    done_ = true;
    return rc == SQLITE_DONE;
}

// Copies the row the statement stands on, then steps ahead. With two rows, the first call returns
// row 1 and moves to row 2, the second returns row 2, meets the end and gives the statement back,
// and the third returns false.
bool SqliteCursor::next(std::vector<Variant>& row) {
    if (readAll_) {
        if (rest_.empty()) return false;
        row = std::move(rest_.front());
        rest_.pop_front();
        return true;
    }
    if (!haveRow_) return false;
    row.resize(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i) row[i] = readColumn(st_, static_cast<int>(i), columns_[i].type);
    if (!step()) fail();
    if (done_) {
        owner_->reading(this, false);
        owner_->release(st_);  // ends the read snapshot as soon as the last row is read
        st_ = nullptr;
    }
    return true;
}

}  // namespace

// With create false a missing file is an error instead of a new empty database.
std::shared_ptr<Connection> openSqlite(const std::string& path, bool create) {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        // SQLite usually hands out a handle even when opening fails, and it must be closed; the
        // message is copied first because it belongs to that handle.
        sqlite3_close_v2(db);
        throw DatabaseError("ORA-12154: could not open the database '" + path + "': " + msg, rc);
    }
    return std::make_shared<SqliteConnection>(db);
}

// Gives null for a connection of another driver. The handle still belongs to the connection, so
// the caller must not close it.
sqlite3* nativeHandle(Connection& connection) {
    auto* c = dynamic_cast<SqliteConnection*>(&connection);
    return c ? c->db() : nullptr;
}

// Zero for a connection of another driver, as in preparedStatementCount() below.
std::size_t translationsHeld(Connection& connection) {
    auto* c = dynamic_cast<SqliteConnection*>(&connection);
    return c ? c->translations() : 0;
}

std::size_t preparedStatementCount(Connection& connection) {
    auto* c = dynamic_cast<SqliteConnection*>(&connection);
    return c ? c->prepared() : 0;
}

// Each entry has the form NAME=VALUE and is split at its first equals sign, so the value may
// contain others. "Server Name=plant.db" splits at index 11 and gives plant.db. If the name occurs
// twice the last one wins, and a PostgreSQL server name goes to that driver with all the
// parameters.
std::shared_ptr<Connection> openConnection(const std::vector<std::string>& params) {
    std::string path;
    for (const auto& line : params) {
        auto eq = line.find('=');
        if (eq != std::string::npos && strcasecmp(line.substr(0, eq).c_str(), "SERVER NAME") == 0)
            path = line.substr(eq + 1);
    }
    if (isPostgresServerName(path)) return openPostgres(params);
    if (path.empty())
        throw DatabaseError(
            "ORA-12162: no database is configured: set the deployment setting for the server name (the plant database file)");
    return openSqlite(path, false);
}

}  // namespace korva::dataset
