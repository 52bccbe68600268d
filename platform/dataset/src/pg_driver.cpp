#include <libpq-fe.h>
#include "korva/sql/ascii.h"
#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unordered_map>
#include <utility>

#include "korva/dataset/errors.h"
#include "korva/dataset/pg.h"
#include "korva/sql/oracle_adapter.h"
#include "pg_errors.h"

namespace korva::dataset {
namespace {

using korva::sql::Catalogue;
using korva::sql::Translation;

// Type OIDs of the server's built-in types (pg_type.h, stable across versions).
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184,
              kNumeric = 1700;

constexpr std::size_t kLargestPage = 2000;
constexpr std::size_t kTranslations = 512;

struct Result {
    PGresult* r = nullptr;
    Result() = default;
    explicit Result(PGresult* p) : r(p) {}
    Result(Result&& o) noexcept : r(std::exchange(o.r, nullptr)) {}
    Result& operator=(Result&& o) noexcept {
        if (this != &o) {
            PQclear(r);
            r = std::exchange(o.r, nullptr);
        }
        return *this;
    }
    ~Result() { PQclear(r); }
    PGresult* get() const { return r; }
};

std::string quoteLiteralName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// One bound value as libpq takes it. Text format throughout, except bytes.
struct BoundValue {
    bool null = true;
    std::string data;
    Oid type = 0;  // 0: the server infers it from where the parameter stands
    int format = 0;
};

// A float as the server reads it: a whole value (a key read from a numeric
// column) as digits, which an integer column takes too; the shortest form
// would write 300000 as "3e+05". Anything else in its shortest exact form.
std::string floatText(double d) {
    if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9007199254740992.0)
        return std::to_string(static_cast<long long>(d));
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, ec == std::errc() ? end : buf);
}

BoundValue boundValue(const Variant& v) {
    BoundValue b;
    switch (v.kind()) {
        case Variant::Kind::Null: break;
        case Variant::Kind::Integer:
            b.null = false;
            b.data = std::to_string(v.toInt());
            break;
        case Variant::Kind::Float: {
            b.null = false;
            b.data = floatText(v.toDouble());
            break;
        }
        case Variant::Kind::Text:
            b.data = v.toString();
            b.null = b.data.empty();  // the server's empty string is null
            break;
        case Variant::Kind::DateTime:
            b.null = false;
            b.data = v.toDateTime().toIso();
            break;
        case Variant::Kind::Bytes: {
            const Bytes& bytes = v.bytes();
            b.null = bytes.empty();
            b.data.assign(bytes.begin(), bytes.end());
            b.type = kBytea;
            b.format = 1;
            break;
        }
    }
    return b;
}

struct Params {
    std::vector<BoundValue> values;
    std::vector<const char*> data;
    std::vector<int> lengths, formats;
    std::vector<Oid> types;

    void seal() {
        data.clear();
        lengths.clear();
        formats.clear();
        types.clear();
        for (const auto& v : values) {
            data.push_back(v.null ? nullptr : v.data.data());
            lengths.push_back(static_cast<int>(v.data.size()));
            formats.push_back(v.format);
            types.push_back(v.type);
        }
    }
};

Params bind(const korva::sql::Statement& s, const BoundStatement& values) {
    Params p;
    for (const std::string& name : s.params) {
        const Variant* v = nullptr;
        for (const auto& [n, value] : values.values)
            if (strcasecmp(n.c_str(), name.c_str()) == 0) {
                v = &value;
                break;
            }
        if (!v) throw DatabaseError("ORA-01008: not all variables bound (:" + name + ")");
        p.values.push_back(boundValue(*v));
    }
    p.seal();
    return p;
}

// Where the server cannot tell a parameter's type from where it stands
// (":p IS NULL", "SELECT :p FROM DUAL"), Oracle takes text: so does the
// second attempt.
Params asText(Params p) {
    for (auto& v : p.values)
        if (v.type == 0) v.type = kText;
    p.seal();
    return p;
}

constexpr const char* kIndeterminateType = "42P18";

FieldType fieldType(Oid type, bool tableColumn) {
    switch (type) {
        case kBool:
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
            // A table's whole-number column reads as such; a computed number
            // is the server's NUMBER, as on Oracle.
            return tableColumn ? FieldType::Integer : FieldType::Float;
        case kFloat4:
        case kFloat8:
        case kNumeric: return FieldType::Float;
        case kDate:
        case kTimestamp:
        case kTimestampTz: return FieldType::DateTime;
        case kBytea: return FieldType::Blob;
        case kText:
        case kVarchar:
        case kBpchar:
        default: return FieldType::String;
    }
}

Variant readValue(const PGresult* r, int row, int col, Oid type) {
    if (PQgetisnull(r, row, col)) return Variant();
    const char* text = PQgetvalue(r, row, col);
    const std::size_t size = static_cast<std::size_t>(PQgetlength(r, row, col));
    switch (type) {
        case kBool: return Variant(std::int64_t{text[0] == 't' ? 1 : 0});
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid: {
            std::int64_t v = 0;
            std::from_chars(text, text + size, v);
            return Variant(v);
        }
        case kNumeric: {
            // Whole numbers stay whole: keys read back exactly.
            if (!std::memchr(text, '.', size) && !std::memchr(text, 'e', size) && !std::memchr(text, 'N', size)) {
                std::int64_t v = 0;
                auto [end, ec] = std::from_chars(text, text + size, v);
                if (ec == std::errc() && end == text + size) return Variant(v);
            }
            return Variant(std::strtod(text, nullptr));
        }
        case kFloat4:
        case kFloat8: return Variant(std::strtod(text, nullptr));
        case kDate:
        case kTimestamp:
        case kTimestampTz: {
            std::string s(text, std::min<std::size_t>(size, 19));  // whole seconds, no zone
            if (auto d = DateTime::fromIso(s)) return Variant(*d);
            return Variant(std::string(text, size));
        }
        case kBytea: {
            std::size_t n = 0;
            unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &n);
            Bytes b(raw, raw + n);
            PQfreemem(raw);
            return Variant(std::move(b));
        }
        default: return Variant(std::string(text, size));
    }
}

class PgConnection;

// Messages of the transaction's end. The numbers are the server's own for
// the same situations, so that the error dialog's table can word them.
constexpr const char* kLostInTransaction =
    "ORA-03113: the connection to the database server was lost during the transaction: nothing of it was saved; "
    "repeat the work once the server answers again";
constexpr const char* kLostAtCommit =
    "ORA-03113: the connection to the database server was lost while committing: whether the work was saved is "
    "not known; read it again before repeating it";
constexpr const char* kAbortedTransaction =
    "ORA-02091: transaction rolled back: a statement inside it failed on the server, which keeps nothing of it";
constexpr const char* kRolledBackAtCommit =
    "ORA-02091: transaction rolled back: the server answered the commit with a rollback and kept nothing of it";
constexpr const char* kNotConnected =
    "ORA-03114: not connected to the database server: it does not answer; try again when it is back";
constexpr const char* kListInterrupted =
    "ORA-01002: fetch out of sequence: the reading of this list was interrupted (its transaction was rolled back "
    "or the connection was lost): read the list again";

class PgCursor : public Cursor {
public:
    PgCursor(std::shared_ptr<PgConnection> owner, std::string text, Params params, std::size_t firstPage);
    ~PgCursor() override;
    const std::vector<ColumnInfo>& columns() const override { return columns_; }
    bool next(std::vector<Variant>& row) override;

    // Open on the server (declared, not read to its end).
    bool open() const { return state_ == State::Open; }
    // Declared in the transaction in progress: it goes with a rollback.
    bool pending = false;
    // The server dropped the cursor; the rows still held here remain readable.
    void lose() {
        if (state_ == State::Open) state_ = State::Lost;
    }
    // Reads every row left, before the transaction it belongs to is undone.
    void readOn();

private:
    enum class State { Open, Done, Lost };
    void describe(const PGresult* r);
    void fetchPage();
    void finished();

    std::shared_ptr<PgConnection> owner_;
    std::string text_;
    Params params_;
    std::string name_;
    std::vector<ColumnInfo> columns_;
    std::vector<Oid> types_;
    Result page_;
    Result rest_;  // rows read on before a rollback
    int pageRow_ = 0;
    std::size_t pageSize_;
    State state_ = State::Open;
};

class PgConnection : public Connection, public std::enable_shared_from_this<PgConnection> {
public:
    PgConnection(PGconn* conn, std::size_t firstPage, std::string setup)
        : conn_(conn), firstPage_(firstPage), setup_(std::move(setup)) {}
    ~PgConnection() override { PQfinish(conn_); }

    std::unique_ptr<Cursor> query(const BoundStatement& statement) override {
        const Translation& t = translate(statement.sql);
        if (t.block || t.statements.size() != 1 || !startsWithSelect(t.statements[0].text))
            throw DatasetError("The statement does not return rows; run it instead of opening it");
        const std::string text = t.statements[0].text;
        const Params p = bind(t.statements[0], statement);
        // Reading is harmless to repeat: a connection found lost outside the
        // module's transaction is opened again once, and the list read.
        try {
            return open(text, p);
        } catch (const DatabaseError&) {
            if (!lost_ || txn_ == Txn::Explicit) throw;
        }
        checkConnected();
        return open(text, p);
    }

    std::unique_ptr<Cursor> open(const std::string& text, Params p) {
        try {
            return std::make_unique<PgCursor>(shared_from_this(), text, p, firstPage_);
        } catch (const DatabaseError&) {
            if (lastState_ != kIndeterminateType) throw;
        }
        return std::make_unique<PgCursor>(shared_from_this(), text, asText(std::move(p)), firstPage_);
    }

    std::int64_t execute(const BoundStatement& statement) override {
        const Translation& t = translate(statement.sql);
        std::vector<Params> bound;
        for (const auto& s : t.statements) bound.push_back(bind(s, statement));
        try {
            return execute(t, bound);
        } catch (const DatabaseError&) {
            if (lastState_ != kIndeterminateType) throw;
        }
        for (auto& p : bound) p = asText(std::move(p));
        return execute(t, bound);
    }

    std::int64_t execute(const Translation& t, const std::vector<Params>& bound) {
        endReadTransaction();
        if (txn_ == Txn::None && !t.block) return run(t.statements[0], bound[0]);
        // A block is atomic, and a failed statement inside the module's
        // transaction undoes only itself, as on the server the module was
        // written for: each runs under a savepoint.
        const bool own = txn_ == Txn::None;
        if (own) command("BEGIN");
        if (!own) command("SAVEPOINT KORVA_STATEMENT");
        std::int64_t n = -1;
        try {
            for (std::size_t i = 0; i < t.statements.size(); ++i) n = run(t.statements[i], bound[i]);
        } catch (...) {
            quietly(own ? "ROLLBACK" : "ROLLBACK TO SAVEPOINT KORVA_STATEMENT");
            if (!own) quietly("RELEASE SAVEPOINT KORVA_STATEMENT");
            throw;
        }
        if (own)
            commitOnServer();
        else
            command("RELEASE SAVEPOINT KORVA_STATEMENT");
        return t.block ? -1 : n;
    }

    void begin() override {
        if (txn_ == Txn::Explicit) throw DatasetError("A transaction is already active on this connection");
        checkConnected();
        endReadTransaction();
        try {
            command("BEGIN");
        } catch (const DatabaseError&) {
            if (!lost_) throw;
            checkConnected();  // nothing was done yet: the server is asked again
            command("BEGIN");
        }
        txn_ = Txn::Explicit;
        aborted_ = false;
    }

    // A commit that did not commit is an error, and the transaction then
    // stays for the caller to roll back: the caller keeps its pending edits.
    void commit() override {
        if (txn_ != Txn::Explicit) return;
        if (lost_ || PQstatus(conn_) == CONNECTION_BAD) throw DatabaseError(kLostInTransaction, 3113);
        if (aborted_ || PQtransactionStatus(conn_) != PQTRANS_INTRANS) throw DatabaseError(kAbortedTransaction, 2091);
        txn_ = Txn::None;
        commitOnServer();
    }

    void rollback() override {
        if (txn_ != Txn::Explicit) return;
        txn_ = Txn::None;
        aborted_ = false;
        if (lost_ || PQstatus(conn_) == CONNECTION_BAD) {
            lost_ = true;  // the server rolled back when the connection went
            loseCursors();
            return;
        }
        // A list opened inside the transaction keeps what it showed.
        if (PQtransactionStatus(conn_) == PQTRANS_INTRANS)
            for (PgCursor* c : live_)
                if (c->pending) c->readOn();
        loseCursors();
        Result r(PQexec(conn_, "ROLLBACK"));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK && PQstatus(conn_) != CONNECTION_BAD)
            throw failure(r.get(), "ROLLBACK");
    }

    bool inTransaction() const override { return txn_ == Txn::Explicit; }

    std::string describe() const override {
        const int v = PQserverVersion(conn_);
        std::string out = "PostgreSQL " + std::to_string(v / 10000) + "." + std::to_string(v % 10000);
        const char* host = PQhost(conn_);
        const char* port = PQport(conn_);
        const char* db = PQdb(conn_);
        out += std::string(" ") + (host ? host : "") + (port && *port ? std::string(":") + port : "") + " " +
               (db ? db : "");
        return out;
    }

    // The read transaction of the lists that are not read to their end is
    // committed: their cursors keep the rows of their start, held by the
    // server, and no transaction stays open while a list waits for a person.
    bool endReadTransaction() override {
        if (txn_ != Txn::Read) return false;
        txn_ = Txn::None;
        commitOnServer();
        return true;
    }

    PGconn* handle() const { return conn_; }
    PgCursorCounts counts;

    void loadCatalogue() {
        catalogue_ = Catalogue{};
        cache_.clear();
        Result r(PQexec(conn_, "SELECT \"NAME\", \"KIND\" FROM public.\"KORVA_CATALOGUE\""));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
            // No stand-in here (an empty database): names are plain names.
            // Any other failure (a login without the right to read it) would
            // leave every ERP name unknown: said at once instead.
            const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
            if (state && std::string(state) == "42P01") return;
            throw failure(r.get(), "SELECT \"NAME\", \"KIND\" FROM public.\"KORVA_CATALOGUE\"");
        }
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            std::string name = PQgetvalue(r.get(), i, 0);
            std::string kind = PQgetvalue(r.get(), i, 1);
            if (kind == "SCHEMA")
                catalogue_.schemas.insert(name);
            else if (kind == "FUNCTION")
                catalogue_.objects[name] = Catalogue::Kind::Function;
            else if (kind == "PROCEDURE")
                catalogue_.objects[name] = Catalogue::Kind::Procedure;
            else if (kind == "SEQUENCE")
                catalogue_.objects[name] = Catalogue::Kind::Sequence;
        }
    }

    // ---- for cursors ---------------------------------------------------

    // A cursor is declared in a transaction: the module's, or a read
    // transaction of the driver's own, committed as soon as no list needs it.
    void needTransaction() {
        if (txn_ != Txn::None) return;
        command("BEGIN");
        txn_ = Txn::Read;
    }

    void declared(PgCursor* c) {
        c->pending = true;
        live_.insert(c);
    }

    // The cursor is closed on the server (read to its end, or given up).
    // The read transaction ends with its last cursor that needs it.
    void released(PgCursor* c) {
        live_.erase(c);
        if (txn_ == Txn::Read && std::none_of(live_.begin(), live_.end(), [](PgCursor* x) { return x->pending; }))
            endReadTransaction();
    }

    void forget(PgCursor* c) { live_.erase(c); }

    // A statement of a cursor. Inside the module's transaction it runs under
    // a savepoint, so that its failure undoes only itself; inside the
    // driver's read transaction a failure ends that transaction.
    Result cursorCommand(const std::string& sql, const Params* p) {
        checkConnected();
        const bool guarded = txn_ == Txn::Explicit;
        if (guarded) command("SAVEPOINT KORVA_STATEMENT");
        Result r(p ? PQexecParams(conn_, sql.c_str(), static_cast<int>(p->values.size()), p->types.data(),
                                  p->data.data(), p->lengths.data(), p->formats.data(), 0)
                   : PQexec(conn_, sql.c_str()));
        const auto st = PQresultStatus(r.get());
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            DatabaseError e = failure(r.get(), sql);
            if (guarded && !lost_) {
                quietly("ROLLBACK TO SAVEPOINT KORVA_STATEMENT");
                quietly("RELEASE SAVEPOINT KORVA_STATEMENT");
                if (PQtransactionStatus(conn_) != PQTRANS_INTRANS) aborted_ = true;
            }
            throw e;
        }
        if (guarded) command("RELEASE SAVEPOINT KORVA_STATEMENT");
        return r;
    }

    bool usable() const { return !lost_ && PQstatus(conn_) == CONNECTION_OK; }

    std::string nextCursorName() { return "korva_cursor_" + std::to_string(++cursorNumber_); }

    // A failure: the message in the server's form. A lost connection is said
    // once as such and every later call says the session has ended until it
    // is back; inside the module's transaction the transaction stays, lost,
    // for the caller to roll back.
    DatabaseError failure(const PGresult* r, const std::string& sql) {
        if (PQstatus(conn_) == CONNECTION_BAD) {
            const bool first = !lost_;
            lost_ = true;
            if (txn_ == Txn::Read) txn_ = Txn::None;
            loseCursors();
            lastState_ = "08006";
            if (!first) return DatabaseError(kNotConnected, 3114);
            return DatabaseError(pg_detail::oracleMessage(r, conn_, sql), 3113);
        }
        if (txn_ == Txn::Read && PQtransactionStatus(conn_) == PQTRANS_INERROR) {
            txn_ = Txn::None;
            loseCursors();
            quietly("ROLLBACK");
        }
        const std::string state = pg_detail::sqlState(r);
        lastState_ = state;
        return DatabaseError(pg_detail::oracleMessage(r, conn_, sql), std::atoi(state.c_str()));
    }

    // After a lost connection the next action connects again, unless the
    // module's transaction went with it: that one must be rolled back first.
    void checkConnected() {
        if (!lost_ && PQstatus(conn_) != CONNECTION_BAD) return;
        if (!lost_) {
            lost_ = true;
            if (txn_ == Txn::Read) txn_ = Txn::None;
            loseCursors();
        }
        if (txn_ == Txn::Explicit) throw DatabaseError(kLostInTransaction, 3113);
        PQreset(conn_);
        if (PQstatus(conn_) != CONNECTION_OK) throw DatabaseError(kNotConnected, 3114);
        Result r(PQexec(conn_, setup_.c_str()));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) throw DatabaseError(kNotConnected, 3114);
        lost_ = false;
        ++counts.reconnected;
        if (!reconnected_) return;
        try {
            reconnected_();
        } catch (...) {
            lost_ = true;  // a session half set up is not used: the next action starts again
            throw;
        }
    }

    void setReconnectHandler(std::function<void()> handler) override { reconnected_ = std::move(handler); }

private:
    enum class Txn { None, Read, Explicit };

    static bool startsWithSelect(const std::string& text) { return text.compare(0, 7, "SELECT ") == 0; }

    const Translation& translate(const std::string& oracle) {
        checkConnected();
        auto it = cache_.find(oracle);
        if (it != cache_.end()) return it->second;
        Translation t;
        try {
            t = korva::sql::translate(oracle, catalogue_, korva::sql::Dialect::PostgreSQL);
        } catch (const korva::sql::TranslationError& e) {
            throw DatabaseError(e.oracleMessage(), e.oracleCode());
        }
        if (t.statements.empty()) throw DatabaseError("ORA-00900: invalid SQL statement: the text holds no statement");
        // Screens send a few texts again and again; texts built from what a
        // user typed must not grow the cache without end.
        if (cache_.size() >= kTranslations) cache_.clear();
        return cache_.emplace(oracle, std::move(t)).first->second;
    }

    // COMMIT, believed only when the server says it committed: a transaction
    // the server had given up answers COMMIT with the tag ROLLBACK.
    void commitOnServer() {
        Result r(PQexec(conn_, "COMMIT"));
        const bool ok = PQresultStatus(r.get()) == PGRES_COMMAND_OK;
        const char* tag = ok ? PQcmdStatus(r.get()) : nullptr;
        if (ok && tag && std::strcmp(tag, "COMMIT") == 0) {
            for (PgCursor* c : live_) c->pending = false;  // now held by the server
            return;
        }
        loseCursors();
        if (PQstatus(conn_) == CONNECTION_BAD) {
            lost_ = true;
            throw DatabaseError(kLostAtCommit, 3113);
        }
        if (!ok) throw failure(r.get(), "COMMIT");
        throw DatabaseError(kRolledBackAtCommit, 2091);
    }

    // The cursors of the transaction that ended without a commit are gone.
    void loseCursors() {
        for (PgCursor* c : live_)
            if (c->pending || lost_) c->lose();
    }

    std::int64_t run(const korva::sql::Statement& s, const Params& p) {
        Result r(PQexecParams(conn_, s.text.c_str(), static_cast<int>(p.values.size()), p.types.data(), p.data.data(),
                              p.lengths.data(), p.formats.data(), 0));
        const auto st = PQresultStatus(r.get());
        if (st == PGRES_TUPLES_OK) return 0;
        if (st != PGRES_COMMAND_OK) throw failure(r.get(), s.text);
        const char* n = PQcmdTuples(r.get());
        return n && *n ? std::atoll(n) : 0;
    }

    void command(const char* sql) {
        Result r(PQexec(conn_, sql));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) throw failure(r.get(), sql);
    }

    // For clean-up on paths that already carry an error.
    void quietly(const char* sql) { PQclear(PQexec(conn_, sql)); }

    PGconn* conn_;
    std::size_t firstPage_;
    std::string setup_;  // the session settings, sent again after a reconnect
    Txn txn_ = Txn::None;
    bool lost_ = false;
    bool aborted_ = false;   // the module's transaction failed on the server
    std::string lastState_;  // SQLSTATE of the last failure
    Catalogue catalogue_;
    std::unordered_map<std::string, Translation> cache_;
    std::set<PgCursor*> live_;
    std::uint64_t cursorNumber_ = 0;
    std::function<void()> reconnected_;
};

PgCursor::PgCursor(std::shared_ptr<PgConnection> owner, std::string text, Params params, std::size_t firstPage)
    : owner_(std::move(owner)), text_(std::move(text)), params_(std::move(params)), pageSize_(firstPage) {
    params_.seal();
    owner_->checkConnected();
    owner_->needTransaction();
    name_ = owner_->nextCursorName();
    // WITH HOLD: when its transaction commits, the server keeps the rows the
    // cursor has still to hand out, as they were at its start. A list read
    // across the editors' commits thus never skips or repeats a row.
    owner_->cursorCommand("DECLARE " + name_ + " NO SCROLL CURSOR WITH HOLD FOR " + text_, &params_);
    owner_->declared(this);
    try {
        fetchPage();
    } catch (...) {
        if (state_ == State::Open) {
            state_ = State::Done;
            try {
                owner_->cursorCommand("CLOSE " + name_, nullptr);
            } catch (...) {
                // The failure that brought us here is the one to report.
            }
        }
        owner_->forget(this);
        throw;
    }
    ++owner_->counts.declared;
}

PgCursor::~PgCursor() {
    if (state_ != State::Open) {
        owner_->forget(this);
        return;
    }
    state_ = State::Done;
    try {
        owner_->cursorCommand("CLOSE " + name_, nullptr);
    } catch (...) {
        // The server drops it with the session; a transaction that failed on
        // it refuses to commit.
    }
    try {
        owner_->released(this);
    } catch (...) {}
}

void PgCursor::describe(const PGresult* r) {
    const int n = PQnfields(r);
    columns_.resize(static_cast<std::size_t>(n));
    types_.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        std::string name = PQfname(r, i);
        // The adapter quotes every name it writes; a name the server made up
        // for an expression (coalesce, ?column?) is upper case, as on Oracle.
        if (text_.find(quoteLiteralName(name)) == std::string::npos) {
            name = sql::upperAscii(name);
        }
        columns_[i].name = name;
        types_[i] = PQftype(r, i);
        columns_[i].type = fieldType(types_[i], PQftable(r, i) != InvalidOid);
    }
}

void PgCursor::finished() {
    state_ = State::Done;
    owner_->cursorCommand("CLOSE " + name_, nullptr);
    owner_->released(this);
}

void PgCursor::fetchPage() {
    owner_->checkConnected();
    if (state_ == State::Lost) throw DatabaseError(kListInterrupted, kReadInterruptedCode);
    try {
        page_ = owner_->cursorCommand("FETCH FORWARD " + std::to_string(pageSize_) + " FROM " + name_, nullptr);
    } catch (...) {
        // A cursor whose page failed cannot be read on; closed, it cannot
        // trouble the commit either.
        lose();
        owner_->forget(this);
        if (owner_->usable()) {
            try {
                owner_->cursorCommand("CLOSE " + name_, nullptr);
            } catch (...) {
                // Gone already with its transaction.
            }
        }
        throw;
    }
    pageRow_ = 0;
    const auto rows = static_cast<std::size_t>(PQntuples(page_.get()));
    if (columns_.empty()) describe(page_.get());
    ++owner_->counts.pages;
    if (rows < pageSize_) finished();
    // Screens show the first page at once; whoever reads on reads far.
    pageSize_ = std::min(pageSize_ * 2, kLargestPage);
}

void PgCursor::readOn() {
    if (state_ != State::Open) return;
    try {
        rest_ = owner_->cursorCommand("FETCH ALL FROM " + name_, nullptr);
        state_ = State::Done;
    } catch (...) {
        lose();  // said at its next read
    }
}

bool PgCursor::next(std::vector<Variant>& row) {
    if (pageRow_ >= PQntuples(page_.get())) {
        if (rest_.get()) {
            page_ = std::move(rest_);
            pageRow_ = 0;
        } else {
            if (state_ == State::Done) return false;
            fetchPage();
        }
        if (PQntuples(page_.get()) == 0) return false;
    }
    row.resize(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i)
        row[i] = readValue(page_.get(), pageRow_, static_cast<int>(i), types_[i]);
    ++pageRow_;
    return true;
}

std::string param(const std::vector<std::string>& params, const char* name) {
    for (const auto& line : params) {
        auto eq = line.find('=');
        if (eq != std::string::npos && strcasecmp(line.substr(0, eq).c_str(), name) == 0) return line.substr(eq + 1);
    }
    return {};
}

std::string trim(std::string s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

bool isPostgresServerName(const std::string& serverName) {
    const std::string s = trim(serverName);
    if (s.rfind("postgresql://", 0) == 0 || s.rfind("postgres://", 0) == 0) return true;
    // libpq keywords: at least one "word=" pair and no path separator before it.
    auto eq = s.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    for (std::size_t i = 0; i < eq; ++i)
        if (!(std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) return false;
    return true;
}

namespace {

// A host reached without the network: a socket folder, the loopback names.
bool localHost(std::string_view host) {
    return host.empty() || host.front() == '/' || host.front() == '@' || host == "localhost" || host == "::1" ||
           host.rfind("127.", 0) == 0;
}

// Every host of a (comma-separated) host list is local.
bool allLocal(const std::string& hosts) {
    std::size_t start = 0;
    while (true) {
        const auto comma = hosts.find(',', start);
        if (!localHost(trim(hosts.substr(start, comma == std::string::npos ? std::string::npos : comma - start))))
            return false;
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> pgConnectionKeywords(const std::string& serverName) {
    const std::string server = trim(serverName);
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(server.c_str(), &parseError);
    // libpq's parse message quotes the address, password and all: never shown.
    if (parseError) PQfreemem(parseError);
    if (!options)
        throw DatabaseError(
            "ORA-12154: the server address in SERVER NAME is not valid: write it as postgresql://host/database or "
            "as libpq keywords (host=... dbname=...)",
            12154);
    std::vector<std::pair<std::string, std::string>> out;
    bool password = false;
    for (const PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val) continue;
        if (std::strcmp(o->keyword, "password") == 0) {
            password = true;
            continue;
        }
        out.emplace_back(o->keyword, o->val);
    }
    PQconninfoFree(options);
    if (password)
        throw DatabaseError(
            "ORA-12154: the server address in SERVER NAME carries a password: remove it from the address and write "
            "it under PASSWORD in the deployment settings",
            12154);
    auto given = [&](const char* key) -> const std::string* {
        for (const auto& [k, v] : out)
            if (k == key) return &v;
        return nullptr;
    };
    auto fallback = [&](const char* key, std::string value) {
        if (!given(key)) out.emplace_back(key, std::move(value));
    };
    // Text in UTF-8 whatever the address says.
    out.erase(std::remove_if(out.begin(), out.end(), [](const auto& kv) { return kv.first == "client_encoding"; }),
              out.end());
    out.emplace_back("client_encoding", "UTF8");
    fallback("application_name", "korva");
    fallback("connect_timeout", "10");
    // A server reached over the network is spoken to in TLS unless the
    // address names its own mode (verify-full with the plant's CA).
    std::string hosts;
    if (const auto* h = given("hostaddr"))
        hosts = *h;
    else if (const auto* h2 = given("host"))
        hosts = *h2;
    else if (const char* env = std::getenv("PGHOST"))
        hosts = env;
    if (!allLocal(hosts) && !given("sslmode") && !std::getenv("PGSSLMODE")) out.emplace_back("sslmode", "require");
    // A server that vanishes is noticed within about a minute instead of a
    // window waiting for ever on its answer.
    fallback("keepalives", "1");
    fallback("keepalives_idle", "30");
    fallback("keepalives_interval", "10");
    fallback("keepalives_count", "3");
    fallback("tcp_user_timeout", "60000");
    return out;
}

namespace {

double secondsSetting(const std::vector<std::string>& params, const char* name, double fallback, double least,
                      double most) {
    const std::string v = trim(param(params, name));
    if (v.empty()) return fallback;
    double d = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
    if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(d) || d < least || d > most) {
        char range[64];
        std::snprintf(range, sizeof range, "between %g and %g", least, most);
        throw DatasetError(std::string(name) + " in the deployment settings must be a number of seconds " + range +
                           ", not \"" + v + "\"");
    }
    return d;
}

}  // namespace

std::shared_ptr<Connection> openPostgres(const std::vector<std::string>& params) {
    // The settings are checked before anything goes to the server.
    const double lockTimeout = secondsSetting(params, "LOCK TIMEOUT", 10, 0.1, 3600);
    const double statementTimeout = secondsSetting(params, "STATEMENT TIMEOUT", 300, 1, 86400);
    std::size_t firstPage = static_cast<std::size_t>(secondsSetting(params, "ROWSET SIZE", 20, 1, 10000));
    auto keywords = pgConnectionKeywords(param(params, "SERVER NAME"));
    const std::string user = param(params, "USER NAME");
    std::string password = param(params, "PASSWORD");
    if (!user.empty()) keywords.emplace_back("user", user);
    std::vector<const char*> keys, values;
    for (const auto& [k, v] : keywords) {
        keys.push_back(k.c_str());
        values.push_back(v.c_str());
    }
    if (!password.empty()) {
        keys.push_back("password");
        values.push_back(password.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
    std::fill(password.begin(), password.end(), '\0');
    if (!conn) throw DatabaseError("ORA-12154: could not connect to the database server: out of memory");
    if (PQstatus(conn) != CONNECTION_OK) {
        // libpq's message names host and user, never the password.
        std::string why = PQerrorMessage(conn);
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        PQfinish(conn);
        if (why.find("password authentication failed") != std::string::npos)
            throw DatabaseError("ORA-01017: invalid username/password; logon denied (" + why + ")", 1017);
        throw DatabaseError("ORA-12154: could not connect to the database server (" + why + ")", 12154);
    }
    // What the adapter's texts rely on, whatever the server, the database
    // or the role set as their defaults: quotes and backslashes in literals
    // as written, dates as the module writes them, the plant's objects found
    // before anything of the same name a session could create, numbers read
    // back exactly. A row another session holds is waited for a while,
    // never for ever, and no statement runs without end.
    const std::string setup =
        "SET standard_conforming_strings = on; SET datestyle = 'ISO, YMD'; "
        "SET search_path = public, pg_temp; SET extra_float_digits = 1; "
        "SET client_encoding = 'UTF8'; SET lock_timeout = " +
        std::to_string(static_cast<long long>(lockTimeout * 1000)) +
        "; SET statement_timeout = " + std::to_string(static_cast<long long>(statementTimeout * 1000));
    PGresult* r = PQexec(conn, setup.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    std::string why = ok ? "" : pg_detail::oracleMessage(r, conn, setup);
    PQclear(r);
    if (!ok) {
        PQfinish(conn);
        throw DatabaseError(why);
    }
    // One row more than a page: a screen that shows the page also learns
    // whether more follow, without a second round trip.
    auto c = std::make_shared<PgConnection>(conn, firstPage + 1, setup);
    c->loadCatalogue();
    return c;
}

pg_conn* nativePgHandle(Connection& connection) {
    auto* c = dynamic_cast<PgConnection*>(&connection);
    return c ? c->handle() : nullptr;
}

void reloadPgCatalogue(Connection& connection) {
    if (auto* c = dynamic_cast<PgConnection*>(&connection)) c->loadCatalogue();
}

PgCursorCounts pgCursorCounts(Connection& connection) {
    auto* c = dynamic_cast<PgConnection*>(&connection);
    return c ? c->counts : PgCursorCounts{};
}

}  // namespace korva::dataset
