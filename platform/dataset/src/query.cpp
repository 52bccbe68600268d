/*
 * Runs a SQL statement and presents its rows as a dataset that can be scrolled, searched and
 * edited. open() executes the bound text, builds the fields and hands the cursor to rows_;
 * navigation then moves current_ over those rows and sets bof_ and eof_. Edits change the record
 * in place, and post() or remove() either writes them through updateObject at once or, with
 * cachedUpdates, notes them in log_. applyUpdates() writes that log, and commitUpdates() or
 * cancelUpdates() ends the batch. Navigation first calls checkBrowseMode(), so an unfinished edit
 * is posted or cancelled before the position changes.
 */
#include "korva/dataset/query.h"

#include "korva/sql/ascii.h"
#include <strings.h>

#include <algorithm>
#include <unordered_map>

#include "korva/dataset/database.h"
#include "korva/dataset/errors.h"
#include "korva/sql/oracle_adapter.h"

namespace korva::dataset {
namespace {

// Screens set the same texts over and over (every locate, every reopen):
// remember what the tokenizer found.
const std::vector<std::string>& parameterNamesOf(const std::string& text) {
    // The returned reference points into this map, and a later call may clear the map once it
    // holds more than 4096 texts. Use the result before calling again.
    static std::unordered_map<std::string, std::vector<std::string>> cache;
    auto it = cache.find(text);
    if (it != cache.end()) return it->second;
    if (cache.size() > 4096) cache.clear();
    // A text that fails to parse is not cached, so it throws again on the next call. The error is
    // rethrown as DatabaseError, with the message and code carried over.
    try {
        return cache.emplace(text, korva::sql::parameterNames(text)).first->second;
    } catch (const korva::sql::TranslationError& e) {
        throw DatabaseError(e.oracleMessage(), e.oracleCode());
    }
}

bool editing(DataSetState s) { return s == DataSetState::Edit || s == DataSetState::Insert; }

bool sameValue(const Variant& a, const Variant& b, bool caseInsensitive, bool partialKey) {
    // Null equals null and nothing else, so locating a null value finds rows where the field is
    // null.
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    // Two numbers are compared as doubles, so an Integer 5 matches a Float 5.0 whatever their
    // texts look like.
    const bool numeric = (a.kind() == Variant::Kind::Integer || a.kind() == Variant::Kind::Float) &&
                         (b.kind() == Variant::Kind::Integer || b.kind() == Variant::Kind::Float);
    if (numeric) return a.toDouble() == b.toDouble();
    std::string x = a.toString(), y = b.toString();
    // Only the row's value is shortened: with the key "Mei", "Meier" is cut to "Mei" and matches,
    // while "Me" stays as it is and does not. The length counts bytes.
    if (partialKey && x.size() > y.size()) x.resize(y.size());
    return caseInsensitive ? strcasecmp(x.c_str(), y.c_str()) == 0 : x == y;
}

}  // namespace

Query::Query(std::string databaseName) : databaseName_(std::move(databaseName)) {}

Query::~Query() {
    // No events from a destructor: their handlers may belong to objects that
    // are already gone.
    rows_.clear();
    // The database was given this pointer in open(), so it has to be taken back before the object
    // goes.
    if (registeredWith_) registeredWith_->unregisterQuery(this);
}

// Ends the tie from the query's side without calling back into the database and without events or
// link notices. With registeredWith_ null, the destructor and a later setDatabaseName() do not
// touch that database again.
void Query::forgetDatabase() {
    rows_.clear();
    fields_.clear();
    state_ = DataSetState::Inactive;
    registeredWith_ = nullptr;
}

// --- SQL and parameters -----------------------------------------------------

void Query::setSql(std::vector<std::string> lines) {
    // The open rows and fields belong to the old statement, so they go before the text changes.
    // The parameter list is then rebuilt from the new text.
    close();
    sql_ = std::move(lines);
    params_.assignNames(parameterNamesOf(sqlText()));
}

// Splits at each newline and drops a carriage return before it: "a\r\nb" gives the lines a and b.
// A trailing newline adds an empty last line, and empty text gives one empty line.
void Query::setSql(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    setSql(std::move(lines));
}

void Query::addSqlLine(const std::string& line) {
    // Works on a copy and passes it to setSql(), so that a single added line also closes the
    // dataset and reads the parameters anew.
    auto lines = sql_;
    lines.push_back(line);
    setSql(std::move(lines));
}

void Query::insertSqlLine(std::size_t index, const std::string& line) {
    auto lines = sql_;
    // An index past the end is cut back to the size, so the line is appended; deleteSqlLine()
    // throws for such an index instead.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(std::min(index, lines.size())), line);
    setSql(std::move(lines));
}

void Query::deleteSqlLine(std::size_t index) {
    if (index >= sql_.size()) throw DatasetError("SQL line " + std::to_string(index) + " does not exist");
    auto lines = sql_;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
    setSql(std::move(lines));
}

std::string Query::sqlText() const {
    std::string s;
    for (std::size_t i = 0; i < sql_.size(); ++i) {
        if (i) s += '\n';
        s += sql_[i];
    }
    return s;
}

void Query::setDatabaseName(std::string name) {
    close();
    // Registration with the old database ends here; the new name is not looked up until the query
    // is next used.
    if (registeredWith_) registeredWith_->unregisterQuery(this);
    registeredWith_ = nullptr;
    databaseName_ = std::move(name);
}

Database& Query::database() const { return Database::byName(databaseName_); }

BoundStatement Query::bind(const std::string& text) const {
    BoundStatement st{text, {}};
    // Names are passed in upper case, so the spelling used in the SQL text does not matter to
    // whoever matches them by upper-case name.
    for (std::size_t i = 0; i < params_.size(); ++i)
        st.values.emplace_back(sql::upperAscii(params_[i].name), params_[i].value);
    return st;
}

// --- opening -----------------------------------------------------------------

void Query::open() {
    if (active()) return;
    fire(BeforeOpen);
    Database& db = database();
    // The statement runs before any member changes, so if it throws, the dataset stays closed and
    // its registration is as it was.
    auto cursor = db.connection().query(bind(sqlText()));
    // Reopening on the same database must not register twice; if the name now leads to another
    // Database object, the old registration is removed first.
    if (registeredWith_ != &db) {
        if (registeredWith_) registeredWith_->unregisterQuery(this);
        db.registerQuery(this);
        registeredWith_ = &db;
    }
    // The columns have to be read here, because the next line moves the cursor into rows_.
    buildFields(cursor->columns());
    rows_ = RowCache(std::move(cursor));
    log_.clear();
    modified_ = false;
    // current_ is a zero-based index, and -1 means there is no row; an empty result therefore
    // starts with both bof_ and eof_ true.
    current_ = rows_.ensure(0) ? 0 : -1;
    bof_ = true;
    eof_ = current_ < 0;
    state_ = DataSetState::Browse;
    notify([this](DataLink* l) { l->activeChanged(*this); });
    fire(AfterOpen);
    if (!isEmpty()) fire(AfterScroll);
}

void Query::close() {
    if (!active()) return;
    // Handlers still see the rows and the current record at this point. An edit in progress is not
    // posted: its values go with the rows, and the log of cached changes is emptied too.
    fire(BeforeClose);
    rows_.clear();
    log_.clear();
    fields_.clear();
    current_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    insertedAt_ = -1;
    state_ = DataSetState::Inactive;
    notify([this](DataLink* l) { l->activeChanged(*this); });
    fire(AfterClose);
}

// Needs no open dataset and leaves rows, fields and state alone; only rowsAffected_ changes.
void Query::execSQL() {
    Database& db = database();
    rowsAffected_ = db.connection().execute(bind(sqlText()));
}

void Query::buildFields(const std::vector<ColumnInfo>& columns) {
    fields_.clear();
    for (std::size_t i = 0; i < columns.size(); ++i)
        fields_.push_back(std::make_unique<Field>(*this, i, columns[i].name, columns[i].type));
}

// --- fields ------------------------------------------------------------------

Field* Query::findField(const std::string& name) {
    for (auto& f : fields_)
        if (strcasecmp(f->name().c_str(), name.c_str()) == 0) return f.get();
    // Quoted names keep accents; compare those byte for byte after folding ASCII.
    const std::string u = sql::upperAscii(name);
    for (auto& f : fields_)
        if (sql::upperAscii(f->name()) == u) return f.get();
    return nullptr;
}

Field& Query::fieldByName(const std::string& name) {
    if (Field* f = findField(name)) return *f;
    throw DatasetError("Field '" + name + "' not found");
}

std::vector<std::string> Query::fieldNames() const {
    std::vector<std::string> out;
    for (const auto& f : fields_) out.push_back(f->name());
    return out;
}

const Record* Query::currentRecord() const {
    // Closed datasets and positions without a row give null here. The readers below turn that into
    // a null Variant, false, 0 or Unmodified, so reading a field of an empty dataset does not
    // throw.
    if (!active() || current_ < 0 || static_cast<std::size_t>(current_) >= rows_.size()) return nullptr;
    return rows_.at(static_cast<std::size_t>(current_)).get();
}

Variant Query::valueAt(std::size_t i) const {
    const Record* r = currentRecord();
    return r && i < r->values.size() ? r->values[i] : Variant();
}

Variant Query::oldValueAt(std::size_t i) const {
    const Record* r = currentRecord();
    return r && i < r->values.size() ? r->oldValue(i) : Variant();
}

bool Query::blobModifiedAt(std::size_t i) const {
    const Record* r = currentRecord();
    return r && r->blobChanged(i);
}

void Query::setValueAt(std::size_t i, const Variant& v) {
    if (!editing(state_)) throw DatasetError("Dataset not in edit or insert mode");
    Record& r = *rows_.at(static_cast<std::size_t>(current_));
    // Must come before the assignment, or the value that oldValueAt() is to report would already
    // be overwritten.
    r.keepOriginal();
    r.values.at(i) = v;
    FieldType t = fields_.at(i)->type();
    if (t == FieldType::Blob || t == FieldType::Memo) r.markBlob(i);
    // checkBrowseMode() goes by this flag: a changed record is posted when the user moves on, an
    // untouched one is cancelled.
    modified_ = true;
    Field& f = *fields_[i];
    if (f.OnChange) f.OnChange(f);
    notify([this, &f](DataLink* l) { l->recordChanged(*this, &f); });
}

// --- navigation --------------------------------------------------------------

void Query::checkActive() const {
    if (!active()) throw DatasetError("Cannot perform this operation on a closed dataset");
}

// Takes a zero-based index and settles the edges itself. With five rows, moveTo(9) stops at index
// 4 with eof_ set, and a negative index goes to the first row with bof_ set. On an empty dataset
// current_ becomes -1 and both flags are true.
void Query::moveTo(std::int64_t index) {
    checkActive();
    checkBrowseMode();
    fire(BeforeScroll);
    if (index < 0) {
        current_ = rows_.ensure(0) ? 0 : -1;
        bof_ = true;
        eof_ = current_ < 0;
    } else if (rows_.ensure(static_cast<std::size_t>(index))) {
        current_ = index;
        bof_ = eof_ = false;
    } else {
        current_ = static_cast<std::int64_t>(rows_.size()) - 1;
        eof_ = true;
        bof_ = current_ < 0;
    }
    notify([this](DataLink* l) { l->scrolled(*this); });
    fire(AfterScroll);
}

void Query::first() { moveTo(-1); }

void Query::last() {
    checkActive();
    checkBrowseMode();
    fire(BeforeScroll);
    // All rows must be in before size() can tell which one is the last.
    rows_.fetchAll();
    current_ = static_cast<std::int64_t>(rows_.size()) - 1;
    eof_ = true;
    bof_ = current_ < 0;
    notify([this](DataLink* l) { l->scrolled(*this); });
    fire(AfterScroll);
}

void Query::next() {
    checkActive();
    checkBrowseMode();
    fire(BeforeScroll);
    // When there is no further row, current_ stays on the last one and only eof_ is set. A loop
    // that runs until eof therefore visits the last row once and then ends.
    if (current_ >= 0 && rows_.ensure(static_cast<std::size_t>(current_ + 1))) {
        ++current_;
        bof_ = eof_ = false;
    } else {
        eof_ = true;
    }
    notify([this](DataLink* l) { l->scrolled(*this); });
    fire(AfterScroll);
}

void Query::prior() {
    checkActive();
    checkBrowseMode();
    fire(BeforeScroll);
    if (current_ > 0) {
        --current_;
        bof_ = eof_ = false;
    } else {
        bof_ = true;
    }
    notify([this](DataLink* l) { l->scrolled(*this); });
    fire(AfterScroll);
}

void Query::moveBy(int distance) {
    if (distance == 0) return;
    moveTo(std::max<std::int64_t>(0, current_ + distance));
}

bool Query::isEmpty() {
    if (!active()) return true;
    // The new record already stands in rows_, though it has not been posted.
    if (state_ == DataSetState::Insert) return false;
    return !rows_.ensure(0);
}

std::size_t Query::recordCount() {
    checkActive();
    // Reads the whole result, which can be costly for a large one; use isEmpty() when the question
    // is only whether there are rows.
    rows_.fetchAll();
    return rows_.size();
}

std::int64_t Query::recNo() const { return current_ >= 0 ? current_ + 1 : 0; }

// Record numbers start at 1, so 1 becomes index 0; 0 becomes -1 and acts like first().
void Query::setRecNo(std::int64_t n) { moveTo(n - 1); }

// Returns 0 when there is no current record, a value bookmarkValid() rejects.
Bookmark Query::bookmark() const {
    const Record* r = currentRecord();
    return r ? r->id : 0;
}

bool Query::bookmarkValid(Bookmark b) { return b != 0 && rows_.indexOf(b) >= 0; }

void Query::gotoBookmark(Bookmark b) {
    std::ptrdiff_t i = rows_.indexOf(b);
    if (i < 0) throw DatasetError("Record not found");
    moveTo(i);
}

bool Query::rowExists(std::size_t index) { return active() && rows_.ensure(index); }

const Record& Query::row(std::size_t index) {
    if (!rowExists(index)) throw DatasetError("Row " + std::to_string(index) + " does not exist");
    return *rows_.at(index);
}

bool Query::locate(const std::vector<std::string>& names, const std::vector<Variant>& values, bool caseInsensitive,
                   bool partialKey) {
    checkActive();
    checkBrowseMode();
    if (names.size() != values.size()) throw DatasetError("Locate needs one value per field");
    std::vector<std::size_t> idx;
    // Names are resolved before the search begins, so an unknown field throws before any event
    // fires or the position changes.
    for (const auto& n : names) idx.push_back(fieldByName(n).index());
    fire(BeforeScroll);
    // Searches from the first row rather than from the current one, and stops at the first match.
    // Without a match current_, bof_ and eof_ stay as they were.
    for (std::size_t i = 0; rows_.ensure(i); ++i) {
        const Record& r = *rows_.at(i);
        bool all = true;
        for (std::size_t k = 0; k < idx.size() && all; ++k)
            all = sameValue(r.values[idx[k]], values[k], caseInsensitive, partialKey);
        if (all) {
            current_ = static_cast<std::int64_t>(i);
            bof_ = eof_ = false;
            notify([this](DataLink* l) { l->scrolled(*this); });
            fire(AfterScroll);
            return true;
        }
    }
    return false;
}

// --- editing -----------------------------------------------------------------

void Query::setState(DataSetState s) {
    state_ = s;
    notify([this](DataLink* l) { l->stateChanged(*this); });
}

// Brings the dataset back to Browse before a move or a new insert. If post() throws, the exception
// leaves the caller before it has moved, and the user is still on the record being edited.
void Query::checkBrowseMode() {
    checkActive();
    if (!editing(state_)) return;
    if (modified_)
        post();
    else
        cancel();
}

void Query::edit() {
    checkActive();
    if (editing(state_)) return;
    // There is no record to edit in an empty dataset, so editing starts a new one.
    if (isEmpty()) {
        insert();
        return;
    }
    fire(BeforeEdit);
    rows_.at(static_cast<std::size_t>(current_))->keepOriginal();
    // This copy serves cancel(), while the record's original serves cancelUpdates(). If 1 was
    // read, 2 was posted to the log and 3 is being typed, cancel() returns to 2 and
    // cancelUpdates() to 1.
    backup_ = *rows_.at(static_cast<std::size_t>(current_));
    modified_ = false;
    setState(DataSetState::Edit);
    fire(AfterEdit);
}

void Query::insert() {
    checkActive();
    checkBrowseMode();
    fire(BeforeInsert);
    fire(BeforeScroll);
    // The new record takes the current index and pushes the current row down by one; in an empty
    // dataset it goes to index 0.
    beginInsert(current_ < 0 ? 0 : static_cast<std::size_t>(current_));
}

void Query::append() {
    checkActive();
    checkBrowseMode();
    fire(BeforeInsert);
    fire(BeforeScroll);
    // Without this the new record would land after the rows read so far instead of at the end of
    // the result.
    rows_.fetchAll();
    beginInsert(rows_.size());
}

void Query::beginInsert(std::size_t position) {
    auto rec = std::make_shared<Record>();
    rec->id = rows_.nextId();
    // Both lists need one entry per field, since they are indexed by field position.
    rec->values.assign(fields_.size(), Variant());
    rec->original.assign(fields_.size(), Variant());
    rows_.insert(position, rec);
    current_ = static_cast<std::int64_t>(position);
    insertedAt_ = current_;
    bof_ = eof_ = false;
    // The state must be Insert before OnNewRecord fires, because setValueAt() refuses to write
    // defaults in any other state than Edit or Insert.
    setState(DataSetState::Insert);
    notify([this](DataLink* l) { l->dataSetChanged(*this); });
    try {
        fire(OnNewRecord);
    } catch (...) {
        // A failing OnNewRecord handler takes the half-made record out again: editing ends, the
        // row is removed and current_ goes to the row now at that position, or else to the last
        // one.
        leaveEditing();
        rows_.remove(position);
        current_ =
            rows_.ensure(position) ? static_cast<std::int64_t>(position) : static_cast<std::int64_t>(rows_.size()) - 1;
        notify([this](DataLink* l) { l->dataSetChanged(*this); });
        throw;
    }
    // Defaults set by OnNewRecord do not count as changes, so moving off a new record nobody has
    // filled in cancels it.
    modified_ = false;
    fire(AfterInsert);
    fire(AfterScroll);
}

void Query::leaveEditing() {
    insertedAt_ = -1;
    modified_ = false;
    setState(DataSetState::Browse);
}

void Query::post() {
    checkActive();
    if (!editing(state_)) return;
    // Fires while the record is still being edited, so a handler can still set values that will be
    // written.
    fire(BeforePost);
    RecordPtr rec = rows_.at(static_cast<std::size_t>(current_));
    // Has to be read before leaveEditing() puts the state back to Browse.
    const UpdateKind kind = state_ == DataSetState::Insert ? UpdateKind::Insert : UpdateKind::Modify;
    if (cachedUpdates)
        logChange(rec, kind, static_cast<std::size_t>(current_));
    else
        applyNow(rec, kind);  // a refusal leaves the record in edit
    leaveEditing();
    notify([this](DataLink* l) { l->recordChanged(*this, nullptr); });
    fire(AfterPost);
}

void Query::cancel() {
    if (!active() || !editing(state_)) return;
    fire(BeforeCancel);
    const bool wasInsert = state_ == DataSetState::Insert;
    if (wasInsert) {
        // Index of the record beginInsert() added; leaveEditing() resets it, so it is read first.
        std::size_t at = static_cast<std::size_t>(insertedAt_);
        rows_.remove(at);
        if (rows_.ensure(at))
            current_ = static_cast<std::int64_t>(at);
        else
            current_ = static_cast<std::int64_t>(rows_.size()) - 1;
        bof_ = current_ <= 0;
        eof_ = current_ < 0;
    } else {
        Record& r = *rows_.at(static_cast<std::size_t>(current_));
        // Goes back to the start of this edit and not to the values first read, so changes posted
        // earlier to the log are kept.
        r.values = backup_.values;
        r.blobModified = backup_.blobModified;
    }
    leaveEditing();
    notify([this](DataLink* l) { l->dataSetChanged(*this); });
    fire(AfterCancel);
    if (wasInsert) fire(AfterScroll);
}

void Query::remove() {
    checkActive();
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (isEmpty()) throw DatasetError("Cannot perform this operation on an empty dataset");
    fire(BeforeDelete);
    fire(BeforeScroll);
    const std::size_t at = static_cast<std::size_t>(current_);
    RecordPtr rec = rows_.at(at);
    // Undoes an edit in progress, so that the delete works with the values from before it and not
    // with half-typed ones.
    if (state_ == DataSetState::Edit) {
        rec->values = backup_.values;
        rec->blobModified = backup_.blobModified;
    }
    // The row leaves rows_ after this step, so if the database refuses the delete, it is still
    // there.
    if (cachedUpdates)
        logChange(rec, UpdateKind::Delete, at);
    else
        applyNow(rec, UpdateKind::Delete);
    rows_.remove(at);
    leaveEditing();
    if (rows_.ensure(at)) {
        current_ = static_cast<std::int64_t>(at);
        eof_ = false;
    } else {
        current_ = static_cast<std::int64_t>(rows_.size()) - 1;
        eof_ = current_ < 0;
    }
    bof_ = current_ <= 0;
    notify([this](DataLink* l) { l->dataSetChanged(*this); });
    fire(AfterDelete);
    fire(AfterScroll);
}

void Query::refresh() {
    checkActive();
    checkBrowseMode();
    // The place is kept by index, not by record id, so another row may stand there afterwards; if
    // the new result is shorter, moveTo() stops at its last row.
    std::int64_t keep = current_;
    close();
    open();
    if (keep > 0) moveTo(keep);
}

// --- cached updates ----------------------------------------------------------

void Query::applyNow(const RecordPtr& rec, UpdateKind kind) {
    if (!updateObject) throw DatasetError("Cannot modify a read-only dataset");
    updateObject->apply(kind, *this, *rec);
    // Reached only when the write succeeded; after a failure the record keeps its original values
    // and its change marks.
    rec->settle();
}

void Query::logChange(const RecordPtr& rec, UpdateKind kind, std::size_t position) {
    // Finds an earlier entry for the same record object; Modify and Delete use it to merge the new
    // change into that entry.
    auto it = std::find_if(log_.begin(), log_.end(), [&](const Change& c) { return c.record == rec; });
    switch (kind) {
        case UpdateKind::Insert:
            log_.push_back({rec, UpdateKind::Insert, position});
            rec->status = UpdateStatus::Inserted;
            break;
        case UpdateKind::Modify:
            // A record already in the log gets no second entry. The log shares the record itself,
            // so an inserted row that is edited again stays one Insert and is written with its
            // latest values.
            if (it == log_.end()) log_.push_back({rec, UpdateKind::Modify, position});
            if (rec->status != UpdateStatus::Inserted) rec->status = UpdateStatus::Modified;
            break;
        case UpdateKind::Delete:
            if (it != log_.end() && it->kind == UpdateKind::Insert) {
                log_.erase(it);  // never reached the database
            } else if (it != log_.end()) {
                it->kind = UpdateKind::Delete;
                it->position = position;
                rec->restoreOriginal();  // a deleted record is written with what was read
            } else {
                // An unchanged record still holds the values that were read, so there is nothing
                // to restore here.
                log_.push_back({rec, UpdateKind::Delete, position});
            }
            rec->status = UpdateStatus::Deleted;
            break;
    }
}

void Query::applyUpdates() {
    checkActive();
    if (editing(state_)) post();
    // The log is left in place, even after all changes are written. The caller ends the batch with
    // commitUpdates(), or with cancelUpdates() if a change failed and the transaction was rolled
    // back.
    for (const Change& c : log_) {
        if (!updateObject) throw DatasetError("Cannot apply updates: the query has no update object");
        updateObject->apply(c.kind, *this, *c.record);
    }
}

void Query::commitUpdates() {
    for (const Change& c : log_) {
        // Makes the current values the new starting point for each record; nothing is written to
        // the database here.
        c.record->settle();
    }
    log_.clear();
}

void Query::cancelUpdates() {
    if (!active()) {
        log_.clear();
        return;
    }
    cancel();
    Bookmark keep = bookmark();
    // Undone from the newest change back, because each position was valid only at the time of its
    // change. With rows A B C D, deleting C and then D logs position 2 twice; putting back D at 2
    // and then C at 2 restores A B C D.
    for (auto it = log_.rbegin(); it != log_.rend(); ++it) {
        Record& r = *it->record;
        switch (it->kind) {
            case UpdateKind::Insert: {
                std::ptrdiff_t i = rows_.indexOf(r.id);
                if (i >= 0) rows_.remove(static_cast<std::size_t>(i));
                break;
            }
            case UpdateKind::Modify: r.restoreOriginal(); break;
            case UpdateKind::Delete:
                r.restoreOriginal();
                rows_.insert(std::min(it->position, rows_.size()), it->record);
                break;
        }
        r.settle();
    }
    log_.clear();
    // Follows the record by id, since its index may have shifted. If it was an insert that has
    // just been removed, the old index is cut to the valid range instead.
    std::ptrdiff_t i = keep ? rows_.indexOf(keep) : -1;
    if (i >= 0)
        current_ = i;
    else
        current_ = rows_.ensure(0) ? std::min<std::int64_t>(std::max<std::int64_t>(current_, 0),
                                                            static_cast<std::int64_t>(rows_.size()) - 1)
                                   : -1;
    bof_ = current_ <= 0;
    eof_ = current_ < 0;
    notify([this](DataLink* l) { l->dataSetChanged(*this); });
}

std::vector<Query::PendingChange> Query::pendingChanges() const {
    std::vector<PendingChange> out;
    out.reserve(log_.size());
    // The record pointers are borrowed; use them before the log or the rows change.
    for (const Change& c : log_) out.push_back({c.kind, c.record.get()});
    return out;
}

UpdateStatus Query::updateStatus() const {
    const Record* r = currentRecord();
    return r ? r->status : UpdateStatus::Unmodified;
}

// --- links -------------------------------------------------------------------

void Query::addLink(DataLink* link) {
    // A link is held once however often it is added, so it gets one call per notice.
    if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void Query::removeLink(DataLink* link) { links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end()); }

template <typename F>
void Query::notify(F f) {
    // A callback may add or remove links, which would upset a loop over links_ itself. The loop
    // runs over a copy and checks before each call that the link is still registered, so one
    // removed meanwhile is skipped; one added meanwhile waits for the next notice.
    auto copy = links_;
    for (DataLink* l : copy)
        if (std::find(links_.begin(), links_.end(), l) != links_.end()) f(l);
}

}  // namespace korva::dataset
