/*
 * Flattens sections of threads into one numbered list of rows, then answers what stands at a row,
 * where a thread or header is, and which rows a step, a range or a removal touches. The
 * constructor builds runs_, where each run is a non-empty stretch of rows of one kind starting
 * where the one before ends, and count_, the total. Queries by row use the binary search in
 * runIndex; queries by section or thread walk the runs. Thread rows are not stored singly: a run
 * keeps its first slice index, and the distance from its start gives the rest.
 */
#include "ui/listlayout/thread_list_layout.hpp"

#include <algorithm>
#include <cassert>
#include <map>
#include <utility>

#include "platform/calendar/calendar.hpp"
#include "ui/search/search_wording.hpp"
#include "ui/commands/search_keys_hint.hpp"
#include "ui/listlayout/date_bucketer.hpp"

namespace velmo {
namespace {

// The first index in [from, to) whose thread falls in a group after `bucket`; the slice lists its
// threads newest first, so the groups are contiguous and a binary search finds each boundary.
ThreadSlice::Index endOfGroup(const ThreadSlice& slice, ThreadSlice::Index from, ThreadSlice::Index to, DateBucket bucket, const DateBucketer& bucketer) {
    // Everything before lo belongs to this group or an earlier one, everything from hi on to a
    // later one. If the group has no threads the result is `from`, which the constructor takes as
    // a sign to skip it.
    ThreadSlice::Index lo = from, hi = to;
    while (lo < hi) {
        const ThreadSlice::Index mid = lo + (hi - lo) / 2;
        if (rawValue(bucketer.bucket(slice.lastDate(mid))) <= rawValue(bucket)) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

}  // namespace

ThreadListLayout::Footer::Text ThreadListLayout::Footer::text() const {
    if (std::holds_alternative<LoadingMore>(value)) return {"Loading earlier mail."};
    if (std::holds_alternative<End>(value)) return {SearchWording::footer(SearchFooter::end)};
    // Search is the alternative left over; std::get would throw on any other.
    const SearchFooter footer = std::get<Search>(value).footer;
    Text shown{SearchWording::footer(footer)};
    if (footer == SearchFooter::providerOffer) shown.key = SearchKeysHint::provider();
    return shown;
}

// In a lone section, five threads, three of today and two from the last group, give: row 0 section
// header, 1 date header, 2 to 4 threads from index 0, 5 date header, 6 and 7 threads from index 3.
// The section count is read from sections_ because the parameter has been moved from by then.
ThreadListLayout::ThreadListLayout(std::vector<ThreadSection> sections, std::unordered_set<ThreadSection::ID> collapsed,
                                   std::optional<Footer> footer, Date now, const Calendar& calendar)
    : sections_(std::move(sections)), isCollapsible_(sections_.size() >= 2) {
    // With fewer than two sections the set is dropped, so a lone section cannot stay folded with
    // no way to open it.
    if (isCollapsible_) collapsed_ = std::move(collapsed);
    const DateBucketer bucketer(now, calendar);
    Row row = 0;
    // The one place that adds runs. It keeps them gapless and in row order, which runIndex depends
    // on; callers pass a count of at least 1.
    const auto append = [&](Row count, Run::Kind kind) {
        runs_.push_back(Run{row, count, std::move(kind)});
        row += count;
    };
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        const auto& section = sections_[i];
        const int index = static_cast<int>(i);
        append(1, Run::SectionHeader{index});
        // A collapsed section keeps its header row and gets no thread runs.
        if (collapsed_.contains(section.id)) continue;
        const ThreadSlice::Index n = section.threads.count();
        // Search results keep the search's order, without date groups.
        if (std::holds_alternative<ThreadSection::ID::Results>(section.id.value)) {
            if (n >= 1) append(n, Run::Threads{index, 0});
            continue;
        }
        ThreadSlice::Index placed = 0;
        // Each group starts where the last one ended, so the buckets must come in the order of the
        // slice, newest first.
        for (const DateBucket bucket : kDateBuckets) {
            if (placed >= n) break;
            // Whatever is left falls in the last group without asking its dates.
            const ThreadSlice::Index end = bucket == DateBucket::earlier ? n : endOfGroup(section.threads, placed, n, bucket, bucketer);
            // No date header for a group without threads.
            if (end == placed) continue;
            append(1, Run::DateHeader{bucket});
            append(end - placed, Run::Threads{index, placed});
            placed = end;
        }
    }
    // Every section adds a header, so this leaves out the footer only when there are no sections
    // at all.
    if (footer && row > 0) append(1, Run::FooterRow{*footer});
    count_ = row;
}

// One shared layout, made on first use and kept for the rest of the program, so the reference
// stays valid.
const ThreadListLayout& ThreadListLayout::empty() {
    static const ThreadListLayout layout;
    return layout;
}

// The row must be in range: on an empty layout runs_.size() - 1 would wrap around. Callers that
// accept any row check it first.
std::size_t ThreadListLayout::runIndex(Row row) const noexcept {
    assert(row >= 0 && row < count_);
    // The last run that starts at or before the row.
    std::size_t lo = 0, hi = runs_.size() - 1;
    while (lo < hi) {
        // Rounded up so that lo = mid always advances; with lo 0 and hi 1, rounding down would
        // give 0 again and never end.
        const std::size_t mid = (lo + hi + 1) / 2;
        if (row < runs_[mid].start) {
            hi = mid - 1;
        } else {
            lo = mid;
        }
    }
    return lo;
}

const ThreadListLayout::Run& ThreadListLayout::run(Row row) const noexcept { return runs_[runIndex(row)]; }

// Needs a valid row, unlike thread. In the constructor's example row 7 lies in the run starting at
// 6 with first index 3, so it is thread 3 + (7 - 6) = 4.
ThreadListLayout::Item ThreadListLayout::item(Row row) const noexcept {
    const Run& found = run(row);
    if (const auto* header = std::get_if<Run::SectionHeader>(&found.kind)) return {*header};
    if (const auto* date = std::get_if<Run::DateHeader>(&found.kind)) return {*date};
    if (const auto* threads = std::get_if<Run::Threads>(&found.kind)) {
        return {Item::Thread{threads->section, threads->first + (row - found.start)}};
    }
    return {std::get<Run::FooterRow>(found.kind)};
}

bool ThreadListLayout::isThreadRow(Row row) const noexcept {
    // The range test must stand before run, which requires a valid row.
    return row >= 0 && row < count_ && std::holds_alternative<Run::Threads>(run(row).kind);
}

bool ThreadListLayout::isSectionHeaderRow(Row row) const noexcept {
    return row >= 0 && row < count_ && std::holds_alternative<Run::SectionHeader>(run(row).kind);
}

std::optional<ThreadSummary> ThreadListLayout::thread(Row row) const {
    if (row < 0 || row >= count_) return std::nullopt;
    const Run& found = run(row);
    const auto* threads = std::get_if<Run::Threads>(&found.kind);
    if (threads == nullptr) return std::nullopt;
    return sections_[static_cast<std::size_t>(threads->section)].threads[threads->first + (row - found.start)];
}

// Counts the sections' slices, not the rows, so threads in collapsed sections are included.
ThreadSlice::Index ThreadListLayout::threadCount() const noexcept {
    ThreadSlice::Index total = 0;
    for (const auto& section : sections_) total += section.threads.count();
    return total;
}

std::optional<int> ThreadListLayout::sectionOfRow(Row row) const noexcept {
    if (row < 0 || row >= count_) return std::nullopt;
    // Walks back to the nearest section header; a footer row thus belongs to the last section.
    // Testing before decrementing lets the unsigned index reach 0 without wrapping.
    for (std::size_t i = runIndex(row) + 1; i-- > 0;) {
        if (const auto* header = std::get_if<Run::SectionHeader>(&runs_[i].kind)) return header->section;
    }
    return std::nullopt;
}

std::optional<ThreadListLayout::Row> ThreadListLayout::rowOfHeader(int section) const noexcept {
    for (const auto& candidate : runs_) {
        const auto* header = std::get_if<Run::SectionHeader>(&candidate.kind);
        if (header != nullptr && header->section == section) return candidate.start;
    }
    return std::nullopt;
}

std::optional<ThreadListLayout::Row> ThreadListLayout::firstThreadRow() const noexcept {
    for (const auto& candidate : runs_) {
        if (std::holds_alternative<Run::Threads>(candidate.kind)) return candidate.start;
    }
    return std::nullopt;
}

// The index counts within the section's slice, which date groups may split over several runs. A
// thread in a collapsed section has no row and gives nullopt.
std::optional<ThreadListLayout::Row> ThreadListLayout::rowOfThread(ThreadSlice::Index index, int section) const noexcept {
    for (const auto& candidate : runs_) {
        const auto* threads = std::get_if<Run::Threads>(&candidate.kind);
        if (threads != nullptr && threads->section == section && index >= threads->first &&
            index < threads->first + candidate.count) {
            return candidate.start + (index - threads->first);
        }
    }
    return std::nullopt;
}

bool ThreadListLayout::isSelectable(Row row) const noexcept {
    if (row < 0 || row >= count_) return false;
    const Run& found = run(row);
    // A section header can be selected only while it can fold; date headers and the footer never
    // can.
    if (std::holds_alternative<Run::SectionHeader>(found.kind)) return isCollapsible_;
    return std::holds_alternative<Run::Threads>(found.kind);
}

// Steps over rows that cannot be selected: in the constructor's example, forward from 4 passes the
// date header at 5 and gives 6. Without a starting row it picks the first thread, not a header.
std::optional<ThreadListLayout::Row> ThreadListLayout::selectableRow(std::optional<Row> from, bool forward) const noexcept {
    if (!from) return firstThreadRow();
    const Row step = forward ? 1 : -1;
    for (Row r = *from + step; r >= 0 && r < count_; r += step) {
        if (isSelectable(r)) return r;
    }
    // Off either end: the selection stays where it is, if it is on something selectable.
    if (isSelectable(*from)) return *from;
    return firstThreadRow();
}

std::optional<ThreadListLayout::Row> ThreadListLayout::nearestThreadRow(Row row) const noexcept {
    if (count_ == 0) return std::nullopt;
    // Rows past either end are accepted and pulled to the nearest valid one, which suits a row
    // number kept from a longer list.
    const Row i = std::clamp<Row>(row, 0, count_ - 1);
    // Forward over date headers only: the thread a date header stands above.
    for (std::size_t r = runIndex(i); r < runs_.size(); ++r) {
        const auto& kind = runs_[r].kind;
        // A thread row returns itself here, since i is then not before its run's start.
        if (std::holds_alternative<Run::Threads>(kind)) return std::max(i, runs_[r].start);
        if (!std::holds_alternative<Run::DateHeader>(kind)) break;
    }
    // Then the nearest thread row above, then the first one below.
    if (i > 0) {
        for (std::size_t r = runIndex(i - 1) + 1; r-- > 0;) {
            // Either the row just above, if it is a thread, or the last row of the closest thread
            // run before it.
            if (std::holds_alternative<Run::Threads>(runs_[r].kind)) return std::min(i - 1, runs_[r].end() - 1);
        }
    }
    // Reached when no thread lies above; this pass also crosses section headers. Nothing is found
    // only if no threads are shown.
    for (std::size_t r = runIndex(i); r < runs_.size(); ++r) {
        if (std::holds_alternative<Run::Threads>(runs_[r].kind)) return std::max(i, runs_[r].start);
    }
    return std::nullopt;
}

// Takes the ends in either order and includes both. Rows 3 and 6 of the constructor's example give
// 3, 4 and 6, without the date header at 5.
ThreadListLayout::RowSet ThreadListLayout::threadRowsBetween(Row a, Row b) const {
    RowSet rows;
    if (count_ == 0) return rows;
    const Row lo = std::max<Row>(std::min(a, b), 0), hi = std::min(std::max(a, b), count_ - 1);
    for (const auto& candidate : runs_) {
        if (!std::holds_alternative<Run::Threads>(candidate.kind)) continue;
        // Rows come in ascending order, so the end is the right insertion hint.
        for (Row r = std::max(lo, candidate.start); r <= hi && r < candidate.end(); ++r) rows.insert(rows.end(), r);
    }
    return rows;
}

ThreadListLayout::RowSet ThreadListLayout::threadRowsInSection(int section) const {
    RowSet rows;
    for (const auto& candidate : runs_) {
        const auto* threads = std::get_if<Run::Threads>(&candidate.kind);
        if (threads == nullptr || threads->section != section) continue;
        for (Row r = candidate.start; r < candidate.end(); ++r) rows.insert(rows.end(), r);
    }
    return rows;
}

// Gives an empty set for any row that is not a date header. The constructor puts a group's threads
// in the run right after its header.
ThreadListLayout::RowSet ThreadListLayout::threadRowsUnderDateHeader(Row row) const {
    RowSet rows;
    if (row < 0 || row >= count_) return rows;
    const std::size_t header = runIndex(row);
    if (runs_[header].start != row || !std::holds_alternative<Run::DateHeader>(runs_[header].kind)) return rows;
    if (header + 1 >= runs_.size() || !std::holds_alternative<Run::Threads>(runs_[header + 1].kind)) return rows;
    for (Row r = runs_[header + 1].start; r < runs_[header + 1].end(); ++r) rows.insert(rows.end(), r);
    return rows;
}

// Adds the headers that would be left with nothing below them. In the constructor's example,
// removing rows 6 and 7 also takes the date header at 5; removing all five threads takes 0, 1 and
// 5.
ThreadListLayout::RowSet ThreadListLayout::rowsLeaving(const RowSet& threadRows) const {
    RowSet leaving = threadRows;
    std::map<int, ThreadSlice::Index> tally;  // thread rows leaving, per section that shows threads
    for (std::size_t r = 0; r < runs_.size(); ++r) {
        const Run& candidate = runs_[r];
        const auto* threads = std::get_if<Run::Threads>(&candidate.kind);
        if (threads == nullptr) continue;
        // The set is ordered, so the distance between the two bounds is the number of leaving rows
        // inside this run.
        const auto inRun = std::distance(threadRows.lower_bound(candidate.start), threadRows.lower_bound(candidate.end()));
        tally[threads->section] += inRun;
        // Search results stand directly under their section header, so the run before must be
        // checked for a date header.
        if (inRun == candidate.count && r > 0 && std::holds_alternative<Run::DateHeader>(runs_[r - 1].kind)) {
            leaving.insert(runs_[r - 1].start);
        }
    }
    // Collapsed and empty sections have no thread runs and so no tally, which keeps their headers
    // in place.
    for (const auto& [section, count] : tally) {
        if (count != sections_[static_cast<std::size_t>(section)].threads.count()) continue;
        if (const auto header = rowOfHeader(section)) leaving.insert(*header);
    }
    return leaving;
}

}  // namespace velmo
