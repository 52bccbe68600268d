#include "korva/dataset/row_cache.h"

#include <algorithm>

namespace korva::dataset {

RowCache::RowCache(std::unique_ptr<Cursor> cursor, std::size_t pageSize)
    : cursor_(std::move(cursor)), pageSize_(std::max<std::size_t>(1, pageSize)) {}

bool RowCache::fetchPage() {
    if (!cursor_) return false;
    std::size_t width = cursor_->columns().size();
    for (std::size_t i = 0; i < pageSize_; ++i) {
        auto rec = std::make_shared<Record>();
        if (!cursor_->next(rec->values)) {
            cursor_.reset();  // frees the engine's statement as soon as it is done
            return i > 0;
        }
        rec->id = nextId();
        rec->original = rec->values;
        rec->blobModified.assign(width, false);
        rows_.push_back(std::move(rec));
        ++fetched_;
    }
    return true;
}

bool RowCache::ensure(std::size_t index) {
    while (index >= rows_.size())
        if (!fetchPage()) return index < rows_.size();
    return true;
}

void RowCache::fetchAll() {
    while (fetchPage()) {
    }
}

void RowCache::insert(std::size_t index, RecordPtr record) {
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(std::min(index, rows_.size())), std::move(record));
}

RecordPtr RowCache::remove(std::size_t index) {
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
}

}  // namespace korva::dataset
