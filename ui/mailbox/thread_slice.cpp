/*
 * Runs a lazy row list on stored functions: `row_` builds rows, while `date_`, `locate_` and
 * `find_` are optional shortcuts. A finished vector is wrapped in the same kind of functions, so
 * reading code need not tell the two sources apart. `find` prefers `find_` and falls back to
 * `indexOf`, which prefers `locate_` and otherwise reads a limited run of rows.
 */
#include "ui/mailbox/thread_slice.hpp"

#include <algorithm>
#include <cassert>
#include <memory>
#include <utility>

namespace velmo {

ThreadSlice::ThreadSlice() : ThreadSlice(std::vector<ThreadSummary>{}) {}

// A missing date function becomes an empty `std::function`, which `lastDate` tests before calling.
ThreadSlice::ThreadSlice(Index count, std::optional<DateFunction> lastDate, RowFunction row)
    : count_(count), date_(lastDate ? std::move(*lastDate) : DateFunction{}), row_(std::move(row)) {}

ThreadSlice::ThreadSlice(std::vector<ThreadSummary> rows) {
    // Shared, so copies of the slice (snapshots are copied freely) never copy the rows.
    auto shared = std::make_shared<const std::vector<ThreadSummary>>(std::move(rows));
    count_ = static_cast<Index>(shared->size());
    row_ = [shared](Index i) { return (*shared)[static_cast<std::size_t>(i)]; };
    locate_ = [shared](const ThreadID& id) -> std::optional<Index> {
        const auto found = std::find_if(shared->begin(), shared->end(),
                                        [&](const ThreadSummary& row) { return row.id == id; });
        if (found == shared->end()) return std::nullopt;
        return static_cast<Index>(found - shared->begin());
    };
}

// Works on a copy, so the original keeps its own way of locating threads.
ThreadSlice ThreadSlice::locatedBy(LocateFunction locate) const {
    ThreadSlice slice = *this;
    slice.locate_ = std::move(locate);
    return slice;
}

ThreadSlice ThreadSlice::foundBy(FindFunction find) const {
    ThreadSlice slice = *this;
    slice.find_ = std::move(find);
    return slice;
}

asio::awaitable<std::optional<ThreadSlice::Index>> ThreadSlice::find(ThreadID id) const {
    if (!find_) co_return indexOf(id);
    // The function and the count are copied: the slice may be gone when the lookup ends.
    const FindFunction findFunction = find_;
    const Index count = count_;
    const auto index = co_await findFunction(std::move(id));
    // The source may answer from a different state than the slice's: with 300 rows, an answer of
    // 300 becomes none.
    if (index && *index >= 0 && *index < count) co_return index;
    co_return std::nullopt;
}

std::optional<ThreadSlice::Index> ThreadSlice::indexOf(const ThreadID& id) const {
    if (locate_) {
        const auto index = locate_(id);
        if (index && *index >= 0 && *index < count_) return index;
        // A failed locate is final; rows are not searched afterwards.
        return std::nullopt;
    }
    // With 300 rows this reads positions 0 to 199, building a row for each until one matches.
    for (Index i = 0; i < std::min(count_, kUnlocatedSearchLimit); ++i) {
        if (row_(i).id == id) return i;
    }
    return std::nullopt;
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
    // A negative count would turn into a huge size in the cast, so it reserves nothing.
    rows.reserve(static_cast<std::size_t>(count_ > 0 ? count_ : 0));
    for (Index i = 0; i < count_; ++i) rows.push_back(row_(i));
    return rows;
}

}  // namespace velmo
