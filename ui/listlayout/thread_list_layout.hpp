#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "ui/search/search_footer.hpp"
#include "ui/listlayout/date_bucket.hpp"
#include "ui/mailbox/thread_list_snapshot.hpp"

namespace velmo {

class Calendar;

// The sections of a list snapshot as one numbered sequence of table rows: a header row per
// section, date-header rows inside a stack or the later section, the thread rows, and at most one
// footer row at the very end. The layout keeps runs of consecutive rows, never threads: a thread
// is built through its section's slice only when its row is asked for, and placing the date
// headers costs at most four binary searches per section over the slice's dates, so a section
// of any size lays out alike. Built once per snapshot, collapse or new day; a plain value.
class ThreadListLayout {
public:
    using Row = std::int64_t;
    using RowSet = std::set<Row>;
    using Date = ThreadSummary::Date;

    // The closing row: a search list's own line, older threads being fetched, or the list's end.
    struct Footer {
        struct Search {
            SearchFooter footer = SearchFooter::end;
            bool operator==(const Search&) const = default;
        };
        struct LoadingMore {
            bool operator==(const LoadingMore&) const = default;
        };
        struct End {
            bool operator==(const End&) const = default;
        };

        // What the footer row shows: its line, and the key hint of the one row that acts.
        struct Text {
            std::string text{};
            std::optional<std::string> key{};
            bool operator==(const Text&) const = default;
        };

        std::variant<Search, LoadingMore, End> value;

        [[nodiscard]] static Footer search(SearchFooter footer) { return {Search{footer}}; }
        [[nodiscard]] static Footer loadingMore() { return {LoadingMore{}}; }
        [[nodiscard]] static Footer end() { return {End{}}; }

        // Only the offer to search Gmail carries a key: activating that row starts the search.
        [[nodiscard]] Text text() const;

        bool operator==(const Footer&) const = default;
    };

    // Consecutive rows of one kind; headers and the footer are always one row.
    struct Run {
        struct SectionHeader {
            int section = 0;  // index into `sections`
            bool operator==(const SectionHeader&) const = default;
        };
        struct DateHeader {
            DateBucket bucket = DateBucket::today;
            bool operator==(const DateHeader&) const = default;
        };
        // Row k of the run (from 0) shows the thread at index `first` + k of the section's slice.
        struct Threads {
            int section = 0;
            ThreadSlice::Index first = 0;
            bool operator==(const Threads&) const = default;
        };
        struct FooterRow {
            Footer footer;
            bool operator==(const FooterRow&) const = default;
        };
        using Kind = std::variant<SectionHeader, DateHeader, Threads, FooterRow>;

        Row start = 0;
        Row count = 1;
        Kind kind;

        [[nodiscard]] Row end() const noexcept { return start + count; }
        bool operator==(const Run&) const = default;
    };

    // What one row is.
    struct Item {
        using SectionHeader = Run::SectionHeader;
        using DateHeader = Run::DateHeader;
        struct Thread {
            int section = 0;
            ThreadSlice::Index index = 0;
            bool operator==(const Thread&) const = default;
        };
        using FooterRow = Run::FooterRow;

        std::variant<SectionHeader, DateHeader, Thread, FooterRow> value;
        bool operator==(const Item&) const = default;
    };

    // `collapsed` names sections shown as their header alone; it is dropped when there are fewer
    // than two sections. `now` and `calendar` set the day boundaries of the date groups.
    ThreadListLayout(std::vector<ThreadSection> sections, std::unordered_set<ThreadSection::ID> collapsed,
                     std::optional<Footer> footer, Date now, const Calendar& calendar);

    // No sections, no rows, no footer: what the table starts with.
    [[nodiscard]] static const ThreadListLayout& empty();

    [[nodiscard]] const std::vector<ThreadSection>& sections() const noexcept { return sections_; }
    [[nodiscard]] const std::unordered_set<ThreadSection::ID>& collapsed() const noexcept { return collapsed_; }
    [[nodiscard]] bool isCollapsible() const noexcept { return isCollapsible_; }
    [[nodiscard]] Row count() const noexcept { return count_; }
    [[nodiscard]] const std::vector<Run>& runs() const noexcept { return runs_; }

    // The run that holds a row in 0 ..< count(); callers check the row first.
    [[nodiscard]] const Run& run(Row row) const noexcept;
    // What a row in 0 ..< count() is; callers check the row first.
    [[nodiscard]] Item item(Row row) const noexcept;
    // The row lies in the layout and shows a thread.
    [[nodiscard]] bool isThreadRow(Row row) const noexcept;
    // The thread a row shows, built now; none for any other row.
    [[nodiscard]] std::optional<ThreadSummary> thread(Row row) const;
    // Every section's threads, collapsed ones included.
    [[nodiscard]] ThreadSlice::Index threadCount() const noexcept;
    // The section whose header is at or before the row; none outside 0 ..< count().
    [[nodiscard]] std::optional<int> sectionOfRow(Row row) const noexcept;
    [[nodiscard]] std::optional<Row> rowOfHeader(int section) const noexcept;
    [[nodiscard]] std::optional<Row> firstThreadRow() const noexcept;
    // The row showing the thread at `index` of a section's slice; none in a collapsed section.
    [[nodiscard]] std::optional<Row> rowOfThread(ThreadSlice::Index index, int section) const noexcept;
    // Thread rows, and section headers when there are sections to collapse.
    [[nodiscard]] bool isSelectable(Row row) const noexcept;
    // Where the selection goes from a row (or from none) when moving down (`forward`) or up; it
    // stays where it is at either end.
    [[nodiscard]] std::optional<Row> selectableRow(std::optional<Row> from, bool forward) const noexcept;
    // The thread row that best stands in for a row, to keep the selection in place as rows leave.
    [[nodiscard]] std::optional<Row> nearestThreadRow(Row row) const noexcept;
    // The thread rows within the closed range the two rows span (rows of the layout).
    [[nodiscard]] RowSet threadRowsBetween(Row a, Row b) const;
    [[nodiscard]] RowSet threadRowsInSection(int section) const;
    // The rows of the date group whose header is at `row`; empty for any other row.
    [[nodiscard]] RowSet threadRowsUnderDateHeader(Row row) const;
    // The given thread rows with each date header whose whole group is among them and each section
    // header whose whole section is.
    [[nodiscard]] RowSet rowsLeaving(const RowSet& threadRows) const;

private:
    ThreadListLayout() = default;

    [[nodiscard]] std::size_t runIndex(Row row) const noexcept;
    [[nodiscard]] bool isSectionHeaderRow(Row row) const noexcept;

    std::vector<ThreadSection> sections_;
    std::unordered_set<ThreadSection::ID> collapsed_;
    bool isCollapsible_ = false;
    Row count_ = 0;
    std::vector<Run> runs_;
};

}  // namespace velmo
