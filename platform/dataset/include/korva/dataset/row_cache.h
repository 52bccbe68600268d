#pragma once
// Rows of an open query, read from the engine only when someone looks at them.
//
// Contract:
//  - rows are fetched in order from one cursor; a row is read at most once;
//  - ensure(i) reads until row i exists or the cursor is exhausted, and not
//    one row further: a caller that looks at two rows costs two rows;
//  - prefetch(n) reads up to n more rows, for views that show a page at once;
//  - fetchAll() is the only call that reads to the end;
//  - rows may be inserted or removed at any position already fetched (new and
//    deleted records); indexes after that position shift;
//  - fetched() counts rows read from the cursor, never inserted ones;
//  - a cursor that reports its reading interrupted (kReadInterruptedCode)
//    leaves interrupted() true: the rows held stay, and only a new cache (the
//    query opened again) reads on.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "korva/dataset/driver.h"
#include "korva/dataset/variant.h"

namespace korva::dataset {

enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

struct Record {
    std::uint64_t id = 0;         // bookmark: stable for the record's life
    std::vector<Variant> values;  // current values
    // As read from the database. Empty while it equals values: most records
    // are only looked at, and copying every row's text would double the cost
    // of a fetch.
    std::vector<Variant> original;
    std::vector<bool> blobModified;  // empty: none
    UpdateStatus status = UpdateStatus::Unmodified;

    const Variant& oldValue(std::size_t i) const { return original.empty() ? values.at(i) : original.at(i); }
    void keepOriginal() {
        if (original.empty()) original = values;
    }
    void restoreOriginal() {
        if (!original.empty()) values = original;
    }
    // What was read becomes the data as read.
    void settle() {
        original.clear();
        blobModified.clear();
        status = UpdateStatus::Unmodified;
    }
    bool blobChanged(std::size_t i) const { return i < blobModified.size() && blobModified[i]; }
    void markBlob(std::size_t i) {
        if (blobModified.size() <= i) blobModified.resize(values.size() > i ? values.size() : i + 1, false);
        blobModified[i] = true;
    }
};
using RecordPtr = std::shared_ptr<Record>;

class RowCache {
public:
    RowCache() = default;
    explicit RowCache(std::unique_ptr<Cursor> cursor);

    bool ensure(std::size_t index);           // true when row index exists
    std::size_t prefetch(std::size_t count);  // rows actually read
    void fetchAll();
    bool exhausted() const { return cursor_ == nullptr; }
    std::size_t size() const { return rows_.size(); }  // rows held now
    std::size_t fetched() const { return fetched_; }
    bool interrupted() const { return interrupted_; }

    const RecordPtr& at(std::size_t index) const { return rows_.at(index); }
    void insert(std::size_t index, RecordPtr record);
    RecordPtr remove(std::size_t index);
    std::ptrdiff_t indexOf(std::uint64_t id);  // -1 when not held (fetches nothing)
    std::uint64_t nextId() { return ++lastId_; }
    void clear();

private:
    bool fetchOne();

    std::unique_ptr<Cursor> cursor_;
    std::vector<RecordPtr> rows_;
    std::size_t fetched_ = 0;
    std::uint64_t lastId_ = 0;
    bool interrupted_ = false;
};

}  // namespace korva::dataset
