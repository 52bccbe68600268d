/*
 * Holds the rows of a cursor in memory and reads further ones only when they are asked for. All
 * reading goes through fetchOne(), which appends to rows_ and drops the cursor at the end of the
 * data. Inserting and removing touch rows_ alone, so a position in the cache need not match the
 * cursor's order.
 */
#include "korva/dataset/row_cache.h"

#include <algorithm>

#include "korva/dataset/errors.h"

namespace korva::dataset {

RowCache::RowCache(std::unique_ptr<Cursor> cursor) : cursor_(std::move(cursor)) {}

bool RowCache::fetchOne() {
    if (!cursor_) return false;
    auto rec = std::make_shared<Record>();
    bool more = false;
    try {
        more = cursor_->next(rec->values);
    } catch (const DatabaseError& e) {
        // The flag outlives the exception, which still reaches the caller; the cursor is kept.
        if (e.nativeCode() == kReadInterruptedCode) interrupted_ = true;
        throw;
    }
    if (!more) {
        cursor_.reset();  // frees the engine's statement as soon as it is done
        return false;
    }
    rec->id = nextId();
    rows_.push_back(std::move(rec));
    ++fetched_;
    return true;
}

bool RowCache::ensure(std::size_t index) {
    while (index >= rows_.size())
        if (!fetchOne()) return false;
    return true;
}

std::size_t RowCache::prefetch(std::size_t count) {
    std::size_t n = 0;
    while (n < count && fetchOne()) ++n;
    return n;
}

void RowCache::fetchAll() {
    while (fetchOne()) {}
}

void RowCache::insert(std::size_t index, RecordPtr record) {
    // An index past the end appends: index 9 with 3 rows inserts at 3.
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(std::min(index, rows_.size())), std::move(record));
}

RecordPtr RowCache::remove(std::size_t index) {
    // at() throws for an index out of range, before anything is erased.
    RecordPtr r = rows_.at(index);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
    return r;
}

std::ptrdiff_t RowCache::indexOf(std::uint64_t id) {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i]->id == id) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

void RowCache::clear() {
    cursor_.reset();
    rows_.clear();
    fetched_ = 0;
    interrupted_ = false;
}

}  // namespace korva::dataset
