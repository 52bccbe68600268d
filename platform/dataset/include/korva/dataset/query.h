#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "korva/dataset/data_link.h"
#include "korva/dataset/field.h"
#include "korva/dataset/params.h"
#include "korva/dataset/row_cache.h"
#include "korva/dataset/update_sql.h"

namespace korva::dataset {

class Database;

enum class DataSetState { Inactive, Browse, Edit, Insert };

using Bookmark = std::uint64_t;

// A query over the named database: SQL text as lines, parameters, fields,
// navigation, editing with events, and cached updates.
//
// The public operations below fix the order of events for every driver:
//   open:    BeforeOpen, AfterOpen, AfterScroll (only when not empty)
//   close:   BeforeClose, AfterClose
//   insert:  [post or cancel of a pending edit], BeforeInsert, BeforeScroll,
//            OnNewRecord, AfterInsert, AfterScroll
//   edit:    BeforeEdit, AfterEdit              (insert instead on an empty query)
//   post:    BeforePost, AfterPost
//   cancel:  BeforeCancel, AfterCancel, AfterScroll (after an insert)
//   delete:  BeforeDelete, BeforeScroll, AfterDelete, AfterScroll
//            (a record being inserted is cancelled instead)
//   moving:  [post or cancel of a pending edit], BeforeScroll, AfterScroll
// A before-handler that throws (korva::Abort to refuse silently) stops the
// operation: the query stays in the state it had.
class Query {
public:
    using Event = std::function<void(Query&)>;

    explicit Query(std::string databaseName = "Data_Base");
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // --- SQL and parameters ---
    const std::vector<std::string>& sql() const { return sql_; }
    void setSql(std::vector<std::string> lines);  // closes the query
    void setSql(const std::string& text);
    void addSqlLine(const std::string& line);
    void insertSqlLine(std::size_t index, const std::string& line);
    void deleteSqlLine(std::size_t index);
    std::string sqlText() const;  // lines joined with line breaks
    Params& params() { return params_; }
    Param& paramByName(const std::string& name) { return params_.byName(name); }

    const std::string& databaseName() const { return databaseName_; }
    void setDatabaseName(std::string name);
    Database& database() const;

    // --- opening ---
    void open();
    void close();
    bool active() const { return state_ != DataSetState::Inactive; }
    void setActive(bool on) { on ? open() : close(); }
    void execSQL();  // statements and blocks
    std::int64_t rowsAffected() const { return rowsAffected_; }

    // --- fields ---
    std::size_t fieldCount() const { return fields_.size(); }
    Field& field(std::size_t index) { return *fields_.at(index); }
    Field* findField(const std::string& name);    // without regard to case
    Field& fieldByName(const std::string& name);  // throws when unknown
    std::vector<std::string> fieldNames() const;

    // --- navigation ---
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int distance);
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    bool isEmpty();
    std::size_t recordCount();   // reads to the end
    std::int64_t recNo() const;  // 1-based; 0 when there is no current record
    void setRecNo(std::int64_t n);
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark b);
    void gotoBookmark(Bookmark b);
    // First record, from the start, whose fields equal the values.
    bool locate(const std::vector<std::string>& fieldNames, const std::vector<Variant>& values,
                bool caseInsensitive = false, bool partialKey = false);

    // Row access without moving the cursor (grids): fetches on demand.
    bool rowExists(std::size_t index);
    const Record& row(std::size_t index);
    std::size_t rowsHeld() const { return rows_.size(); }
    bool allRowsFetched() const { return rows_.exhausted(); }
    std::size_t fetchMore(std::size_t count) { return active() ? rows_.prefetch(count) : 0; }
    std::size_t fetchedFromEngine() const { return rows_.fetched(); }
    std::int64_t currentIndex() const { return current_; }

    // --- editing ---
    DataSetState state() const { return state_; }
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void remove();  // Delphi's Delete
    bool modified() const { return modified_; }
    void checkBrowseMode();  // posts a modified record, cancels an untouched one
    const Record* currentRecord() const;
    void refresh();  // close and open, keeping the position when it can

    // --- cached updates ---
    bool cachedUpdates = false;
    UpdateSQL* updateObject = nullptr;
    bool updatesPending() const { return !log_.empty(); }
    // Its reading was cut off (a lost connection, a rolled-back transaction):
    // what it holds stays readable, reading on needs refresh().
    bool readInterrupted() const { return active() && rows_.interrupted(); }
    void applyUpdates();   // runs the update statements; the log stays until commitUpdates
    void commitUpdates();  // forget the log: what was applied is now the data as read
    void cancelUpdates();  // drop every cached change; deleted records reappear
    UpdateStatus updateStatus() const;
    // What applyUpdates would write, in order: each change's kind and its
    // record (current values; through oldValue, the values as read). Valid
    // until the query's rows change.
    struct PendingChange {
        UpdateKind kind;
        const Record* record;
    };
    std::vector<PendingChange> pendingChanges() const;

    // --- events ---
    Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Event BeforeInsert, AfterInsert, OnNewRecord;
    Event BeforeEdit, AfterEdit;
    Event BeforePost, AfterPost;
    Event BeforeCancel, AfterCancel;
    Event BeforeDelete, AfterDelete;
    Event BeforeScroll, AfterScroll;

    void addLink(DataLink* link);
    void removeLink(DataLink* link);

    // Used by Field.
    void forgetDatabase();  // the named database is being destroyed
    Variant valueAt(std::size_t fieldIndex) const;
    Variant oldValueAt(std::size_t fieldIndex) const;
    bool blobModifiedAt(std::size_t fieldIndex) const;
    void setValueAt(std::size_t fieldIndex, const Variant& v);

private:
    struct Change {
        RecordPtr record;
        UpdateKind kind;
        std::size_t position = 0;  // where a deleted record stood
    };

    void checkActive() const;
    void requireEditing(const char* operation) const;
    void beginInsert(std::size_t position);
    void leaveEditing();
    void logChange(const RecordPtr& rec, UpdateKind kind, std::size_t position);
    void applyNow(const RecordPtr& rec, UpdateKind kind);
    void moveTo(std::int64_t index);  // clamps, sets bof/eof, raises scroll events
    void fire(const Event& e) {
        if (e) e(*this);
    }
    template <typename F>
    void notify(F f);
    void setState(DataSetState s);
    void buildFields(const std::vector<ColumnInfo>& columns);
    BoundStatement bind(const std::string& text) const;

    std::string databaseName_;
    Database* registeredWith_ = nullptr;
    std::vector<std::string> sql_;
    Params params_;
    std::vector<std::unique_ptr<Field>> fields_;
    RowCache rows_;
    std::int64_t current_ = -1;
    bool bof_ = true, eof_ = true;
    DataSetState state_ = DataSetState::Inactive;
    Record backup_;  // the record as it was when edit began
    std::int64_t insertedAt_ = -1;
    bool modified_ = false;
    std::vector<Change> log_;
    std::vector<DataLink*> links_;
    std::int64_t rowsAffected_ = -1;
};

}  // namespace korva::dataset
