#pragma once
#include <asio/awaitable.hpp>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// A section's rows, built one position at a time when the list asks for them: a count, a row
// function and, where the source can give dates more cheaply than rows, a date function. Both
// functions may be called from any thread, so they capture only data that never changes after
// the slice is made. The slice keeps no rows: every access calls the row function anew.
//
// Positions run from 0 to count() - 1 and are plain integers, so stepping, offsetting and
// measuring are integer arithmetic. A position outside 0...count() is the caller's error.
class ThreadSlice {
public:
    using Index = std::int64_t;
    using RowFunction = std::function<ThreadSummary(Index)>;
    using DateFunction = std::function<ThreadSummary::Date(Index)>;
    // Where a thread stands in the slice, from what the source keeps beside its rows (an in-memory
    // list, an index of row ids), without building rows; none when it is not there.
    using LocateFunction = std::function<std::optional<Index>(const ThreadID&)>;
    // Where a thread stands, asked of a source that has to look it up away from the caller's
    // thread (a database read, say); none when it is not there.
    using FindFunction = std::function<asio::awaitable<std::optional<Index>>(ThreadID)>;

    // How far `indexOf` reads rows when the slice was given no way to locate a thread.
    static constexpr Index kUnlocatedSearchLimit = 200;

    class Iterator;

    // No rows.
    ThreadSlice();
    // Keeps the three unchanged; the date function is given under its label `lastDate`.
    ThreadSlice(Index count, std::optional<DateFunction> lastDate, RowFunction row);
    // A finished list: row i is element i, and there is no date function.
    explicit ThreadSlice(std::vector<ThreadSummary> rows);

    // The same rows, found by `locate`.
    [[nodiscard]] ThreadSlice locatedBy(LocateFunction locate) const;
    // The same rows, found by `find`.
    [[nodiscard]] ThreadSlice foundBy(FindFunction find) const;
    // The thread's position: through the locate function when there is one (a finished list has
    // its own), else among the first `kUnlocatedSearchLimit` rows.
    [[nodiscard]] std::optional<Index> indexOf(const ThreadID& id) const;
    // Whether the slice was given a find function, so that `find` looks a thread up without
    // building rows.
    [[nodiscard]] bool findsLater() const noexcept { return static_cast<bool>(find_); }
    // The thread's position through the find function when there is one, else `indexOf`. A
    // position the find function gives outside the slice is none.
    [[nodiscard]] asio::awaitable<std::optional<Index>> find(ThreadID id) const;

    [[nodiscard]] Index count() const noexcept { return count_; }
    [[nodiscard]] bool isEmpty() const noexcept { return count_ == 0; }

    [[nodiscard]] static constexpr Index startIndex() noexcept { return 0; }
    [[nodiscard]] Index endIndex() const noexcept { return count_; }
    [[nodiscard]] static constexpr Index indexAfter(Index i) noexcept { return i + 1; }
    [[nodiscard]] static constexpr Index indexBefore(Index i) noexcept { return i - 1; }
    [[nodiscard]] static constexpr Index index(Index i, Index offsetBy) noexcept { return i + offsetBy; }
    // Absent when moving `offsetBy` from `i` would pass `limitedBy`, a bound that lies in the
    // direction of travel; a bound behind the start limits nothing.
    [[nodiscard]] static constexpr std::optional<Index> index(Index i, Index offsetBy, Index limitedBy) noexcept {
        const Index target = i + offsetBy;
        if (offsetBy > 0 && limitedBy >= i && target > limitedBy) return std::nullopt;
        if (offsetBy < 0 && limitedBy <= i && target < limitedBy) return std::nullopt;
        return target;
    }
    [[nodiscard]] static constexpr Index distance(Index from, Index to) noexcept { return to - from; }

    // The row at position i, built now.
    [[nodiscard]] ThreadSummary operator[](Index i) const;
    // The date function's answer when there is one, else the built row's `lastDate`; the list
    // groups rows by day without building them this way.
    [[nodiscard]] ThreadSummary::Date lastDate(Index i) const;

    // Calls the row function once per position, in ascending order.
    [[nodiscard]] std::vector<ThreadSummary> toVector() const;

    [[nodiscard]] Iterator begin() const noexcept;
    [[nodiscard]] Iterator end() const noexcept;

private:
    Index count_ = 0;
    DateFunction date_;  // empty when the source gave none
    RowFunction row_;
    LocateFunction locate_;  // empty when the source gave none
    FindFunction find_;      // empty when the source gave none
};

// A position in a slice; reading it builds the row.
class ThreadSlice::Iterator {
public:
    using iterator_concept = std::random_access_iterator_tag;
    using iterator_category = std::input_iterator_tag;  // rows are built, not referenced
    using value_type = ThreadSummary;
    using difference_type = Index;
    using reference = ThreadSummary;

    Iterator() = default;
    Iterator(const ThreadSlice* slice, Index position) noexcept : slice_(slice), position_(position) {}

    [[nodiscard]] Index position() const noexcept { return position_; }

    ThreadSummary operator*() const { return (*slice_)[position_]; }
    ThreadSummary operator[](difference_type n) const { return (*slice_)[position_ + n]; }

    Iterator& operator++() noexcept { return ++position_, *this; }
    Iterator operator++(int) noexcept { return {slice_, position_++}; }
    Iterator& operator--() noexcept { return --position_, *this; }
    Iterator operator--(int) noexcept { return {slice_, position_--}; }
    Iterator& operator+=(difference_type n) noexcept { return position_ += n, *this; }
    Iterator& operator-=(difference_type n) noexcept { return position_ -= n, *this; }
    friend Iterator operator+(Iterator it, difference_type n) noexcept { return it += n; }
    friend Iterator operator+(difference_type n, Iterator it) noexcept { return it += n; }
    friend Iterator operator-(Iterator it, difference_type n) noexcept { return it -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) noexcept {
        return a.position_ - b.position_;
    }

    friend bool operator==(const Iterator& a, const Iterator& b) noexcept { return a.position_ == b.position_; }
    friend auto operator<=>(const Iterator& a, const Iterator& b) noexcept { return a.position_ <=> b.position_; }

private:
    const ThreadSlice* slice_ = nullptr;
    Index position_ = 0;
};

inline ThreadSlice::Iterator ThreadSlice::begin() const noexcept { return {this, 0}; }
inline ThreadSlice::Iterator ThreadSlice::end() const noexcept { return {this, count_}; }

}  // namespace velmo
