/*
 * Presents a list of threads as a count and functions that make a row on demand, so a slice can
 * stand for rows not yet built.
 */
#include "ui/values/thread_slice.hpp"

#include <cassert>
#include <memory>
#include <utility>

namespace velmo {

ThreadSlice::ThreadSlice() : ThreadSlice(std::vector<ThreadSummary>{}) {}

// Without a date function date_ stays empty, and lastDate then builds the whole row to read its
// date.
ThreadSlice::ThreadSlice(Index count, std::optional<DateFunction> lastDate, RowFunction row)
    : count_(count), date_(lastDate ? std::move(*lastDate) : DateFunction{}), row_(std::move(row)) {}

ThreadSlice::ThreadSlice(std::vector<ThreadSummary> rows) {
    // Shared, so copies of the slice (snapshots are copied freely) never copy the rows.
    auto shared = std::make_shared<const std::vector<ThreadSummary>>(std::move(rows));
    count_ = static_cast<Index>(shared->size());
    // The function holds a share of the rows, which keeps them alive as long as any copy of the
    // slice.
    row_ = [shared](Index i) { return (*shared)[static_cast<std::size_t>(i)]; };
}

ThreadSummary ThreadSlice::operator[](Index i) const {
    assert(i >= 0 && i < count_);
    return row_(i);
}

ThreadSummary::Date ThreadSlice::lastDate(Index i) const {
    assert(i >= 0 && i < count_);
    if (date_) return date_(i);
    return row_(i).lastDate;
}

std::vector<ThreadSummary> ThreadSlice::toVector() const {
    std::vector<ThreadSummary> rows;
    // A negative count would turn into a huge unsigned size, so it reserves nothing.
    rows.reserve(static_cast<std::size_t>(count_ > 0 ? count_ : 0));
    for (Index i = 0; i < count_; ++i) rows.push_back(row_(i));
    return rows;
}

}  // namespace velmo
