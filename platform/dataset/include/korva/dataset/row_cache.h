#pragma once
// Rows of an open query, read from the engine only when someone looks at them.
//
// Contract:
//  - rows are fetched in order, in pages, from one cursor; a row is read at
//    most once;
//  - ensure(i) reads until row i exists or the cursor is exhausted, and reads
//    no further than the page that holds row i;
//  - fetchAll() is the only call that reads to the end;
//  - rows may be inserted or removed at any position already fetched (new and
//    deleted records); indexes after that position shift;
//  - fetched() counts rows read from the cursor, never inserted ones.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "korva/dataset/driver.h"
#include "korva/dataset/variant.h"

namespace korva::dataset {

enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

struct Record {
    std::uint64_t id = 0;           // bookmark: stable for the record's life
    std::vector<Variant> values;    // current values
    std::vector<Variant> original;  // as read from the database
    std::vector<bool> blobModified;
    UpdateStatus status = UpdateStatus::Unmodified;
};
using RecordPtr = std::shared_ptr<Record>;

class RowCache {
public:
    static constexpr std::size_t kPageSize = 20;

    RowCache() = default;
    explicit RowCache(std::unique_ptr<Cursor> cursor, std::size_t pageSize = kPageSize);

    bool ensure(std::size_t index);  // true when row index exists
    void fetchAll();
    bool exhausted() const { return cursor_ == nullptr; }
    std::size_t size() const { return rows_.size(); }  // rows held now
    std::size_t fetched() const { return fetched_; }

    const RecordPtr& at(std::size_t index) const { return rows_.at(index); }
    void insert(std::size_t index, RecordPtr record);
    RecordPtr remove(std::size_t index);
    std::ptrdiff_t indexOf(std::uint64_t id);  // -1 when not held (fetches nothing)
    std::uint64_t nextId() { return ++lastId_; }
    void clear();

private:
    bool fetchPage();

    std::unique_ptr<Cursor> cursor_;
    std::size_t pageSize_ = kPageSize;
    std::vector<RecordPtr> rows_;
    std::size_t fetched_ = 0;
    std::uint64_t lastId_ = 0;
};

}  // namespace korva::dataset
