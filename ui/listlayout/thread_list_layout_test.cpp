/*
 * Checks the row layout against hand-built sections whose dates are fixed in one time zone, so
 * each expected row number can be worked out by hand. The helpers build slices from lists of dates
 * and lay them out at a fixed "now". Several tests share one example of twelve rows and ask it
 * about items, selection, ranges and leaving rows, while others build small layouts for single
 * edge cases. One test counts the slice's callbacks to show that laying out reads few dates and
 * builds no thread. The last test covers the footer's wording and its key.
 */
#include "ui/listlayout/thread_list_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/calendar/calendar.hpp"
#include "ui/search/search_wording.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using ListLayout = ThreadListLayout;
using LayoutRun = ThreadListLayout::Run;
using LayoutItem = ThreadListLayout::Item;
using LayoutDate = ThreadSummary::Date;

// Sunday begins the week in the United States.
const Calendar kLayoutYork = *Calendar::gregorian("America/New_York", "en_US");

// The hour defaults to noon, which keeps a date well away from the day boundaries unless a test
// asks for one. The optional from the calendar is dereferenced unchecked, so pass only real dates.
// `kLayoutNow` calls this while globals are being initialised, so the calendar must stay defined
// above it.
LayoutDate layoutDay(int year, int month, int day, int hour = 12) { return *kLayoutYork.dateFrom({year, month, day, hour, 0, 0}); }

// Thursday 21 March 2024, 10:00; the week began on Sunday the 17th.
const LayoutDate kLayoutNow = layoutDay(2024, 3, 21, 10);

// A section whose slice gives dates without building rows; thread k's id is "<name>k".
ThreadSection section(ThreadSection::ID id, std::vector<LayoutDate> dates, const std::string& name = "t") {
    // Both callbacks hold this vector through the shared pointer, so the dates outlive this
    // function for as long as the slice keeps its callbacks.
    auto shared = std::make_shared<const std::vector<LayoutDate>>(std::move(dates));
    ThreadSlice slice(
        static_cast<ThreadSlice::Index>(shared->size()),
        [shared](ThreadSlice::Index i) { return (*shared)[static_cast<std::size_t>(i)]; },
        [shared, name](ThreadSlice::Index i) {
            // The id is derived from the index, so a test can tell which index of the slice a row
            // was built from: index 3 of the default name gives "t3".
            ThreadSummary thread;
            thread.id = {"a", name + std::to_string(i)};
            thread.lastDate = (*shared)[static_cast<std::size_t>(i)];
            return thread;
        });
    return {std::move(id), "", std::move(slice)};
}

// Both ids are stacks, which get date headers even as the first section; the search test uses a
// results section for the opposite case.
const ThreadSection::ID kMustSee = ThreadSection::ID::stack(StackKind::mustSee);
const ThreadSection::ID kFYI = ThreadSection::ID::stack(StackKind::fyi);

// Fixes the calendar, and the time unless a test overrides it, so a test states only the sections
// and options it is about.
ListLayout layout(std::vector<ThreadSection> sections, std::unordered_set<ThreadSection::ID> collapsed = {},
              std::optional<ListLayout::Footer> footer = std::nullopt, LayoutDate now = kLayoutNow) {
    return ListLayout(std::move(sections), std::move(collapsed), std::move(footer), now, kLayoutYork);
}

// Two sections: must see with threads of today, today, yesterday, three days ago in this week and
// last month; FYI collapsed; the list's end below.
ListLayout exampleLayout() {
    // Dates within a stack run newest first, which the binary searches for the date groups rely
    // on. The first section takes rows 0 to 9: its header, four date headers and five threads. The
    // collapsed one is row 10 alone and the footer is row 11. The 18th counts as this week because
    // the week began on the 17th.
    return layout({section(kMustSee, {layoutDay(2024, 3, 21, 9), layoutDay(2024, 3, 21, 8), layoutDay(2024, 3, 20), layoutDay(2024, 3, 18),
                                      layoutDay(2024, 2, 20)}),
                   section(kFYI, {layoutDay(2024, 3, 21), layoutDay(2024, 3, 1), layoutDay(2024, 1, 1)}, "f")},
                  {kFYI}, ListLayout::Footer::end());
}

// The run list pins the whole structure; the later checks ask the same layout through each lookup,
// so a failure there with correct runs points at the lookup.
TEST(ThreadListLayout, GroupsAStackByDateInRuns) {
    const ListLayout example = exampleLayout();
    const std::vector<LayoutRun> expected{
        {0, 1, LayoutRun::SectionHeader{0}},     {1, 1, LayoutRun::DateHeader{DateBucket::today}},
        {2, 2, LayoutRun::Threads{0, 0}},        {4, 1, LayoutRun::DateHeader{DateBucket::yesterday}},
        {5, 1, LayoutRun::Threads{0, 2}},        {6, 1, LayoutRun::DateHeader{DateBucket::thisWeek}},
        {7, 1, LayoutRun::Threads{0, 3}},        {8, 1, LayoutRun::DateHeader{DateBucket::earlier}},
        {9, 1, LayoutRun::Threads{0, 4}},        {10, 1, LayoutRun::SectionHeader{1}},
        {11, 1, LayoutRun::FooterRow{ListLayout::Footer::end()}},
    };
    EXPECT_EQ(example.runs(), expected);
    EXPECT_EQ(example.count(), 12);
    // Five threads and three: the collapsed section still counts, although none of its threads has
    // a row.
    EXPECT_EQ(example.threadCount(), 8);
    EXPECT_TRUE(example.isCollapsible());
    // Row 3 is the second row of the run that starts at row 2 with `first` 0, so it shows index 0
    // + 1.
    EXPECT_EQ(example.item(3), (LayoutItem{LayoutItem::Thread{0, 1}}));
    EXPECT_EQ(example.item(8), (LayoutItem{LayoutItem::DateHeader{DateBucket::earlier}}));
    EXPECT_EQ(example.item(10), (LayoutItem{LayoutItem::SectionHeader{1}}));
    EXPECT_EQ(example.item(11), (LayoutItem{LayoutItem::FooterRow{ListLayout::Footer::end()}}));
    EXPECT_EQ(example.run(3).start, 2);
    // Row 7 follows three date headers and a section header, so the row number is not the slice
    // index; the run's `first` of 3 supplies it.
    EXPECT_EQ(example.thread(7)->id.threadID, "t3");
    // Covers one row beyond each end as well as the section header, date header, collapsed header
    // and footer rows inside.
    for (const ListLayout::Row row : {-1, 0, 1, 10, 11, 12}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(example.thread(row), std::nullopt);
    }
    EXPECT_EQ(example.sectionOfRow(9), 0);
    // The footer counts as part of the last section, since that section's header is the nearest
    // one at or before it.
    EXPECT_EQ(example.sectionOfRow(11), 1);
    EXPECT_EQ(example.sectionOfRow(12), std::nullopt);
    EXPECT_EQ(example.rowOfHeader(1), 10);
    EXPECT_EQ(example.rowOfHeader(2), std::nullopt);
    EXPECT_EQ(example.firstThreadRow(), 2);
    EXPECT_EQ(example.rowOfThread(3, 0), 7);
    // The slice holds indices 0 to 4, so 5 is the first one past its end.
    EXPECT_EQ(example.rowOfThread(5, 0), std::nullopt);
    EXPECT_EQ(example.rowOfThread(0, 1), std::nullopt);  // collapsed
}

TEST(ThreadListLayout, PlacesTheDayAndWeekBoundariesLikeTheBucketer) {
    // The first instant of a day belongs to that day. One second earlier is already yesterday,
    // which needs a date header of its own between the two threads.
    const LayoutDate midnight = layoutDay(2024, 3, 21, 0);
    const ListLayout boundary = layout({section(kMustSee, {midnight, midnight - 1s})});
    EXPECT_EQ(boundary.item(1), (LayoutItem{LayoutItem::DateHeader{DateBucket::today}}));
    EXPECT_EQ(boundary.item(2), (LayoutItem{LayoutItem::Thread{0, 0}}));
    EXPECT_EQ(boundary.item(3), (LayoutItem{LayoutItem::DateHeader{DateBucket::yesterday}}));
    EXPECT_EQ(boundary.item(4), (LayoutItem{LayoutItem::Thread{0, 1}}));

    // On Sunday, the first day of the week, the days of the week before are earlier.
    const ListLayout sunday = layout({section(kMustSee, {layoutDay(2024, 3, 16), layoutDay(2024, 3, 15), layoutDay(2024, 3, 14)})}, {},
                                 std::nullopt, layoutDay(2024, 3, 17, 10));
    // Saturday the 16th is yesterday even though it lies in the previous week, so that group is
    // decided before the week is considered. The 15th and 14th share one run of earlier threads.
    // Groups without threads, here today and this week, get no header.
    const std::vector<LayoutRun> expected{{0, 1, LayoutRun::SectionHeader{0}},
                                    {1, 1, LayoutRun::DateHeader{DateBucket::yesterday}},
                                    {2, 1, LayoutRun::Threads{0, 0}},
                                    {3, 1, LayoutRun::DateHeader{DateBucket::earlier}},
                                    {4, 2, LayoutRun::Threads{0, 1}}};
    EXPECT_EQ(sunday.runs(), expected);
}

TEST(ThreadListLayout, ListsSearchResultsWithoutDateHeaders) {
    // The dates are deliberately out of order. A results section keeps the order it is given, so
    // its three threads form a single run with no date headers.
    const ListLayout results = layout({section(ThreadSection::ID::results(), {layoutDay(2024, 3, 21), layoutDay(2023, 1, 1), kLayoutNow})},
                                  {}, ListLayout::Footer::search(SearchFooter::providerOffer));
    const std::vector<LayoutRun> expected{{0, 1, LayoutRun::SectionHeader{0}},
                                    {1, 3, LayoutRun::Threads{0, 0}},
                                    {4, 1, LayoutRun::FooterRow{ListLayout::Footer::search(SearchFooter::providerOffer)}}};
    EXPECT_EQ(results.runs(), expected);
}

TEST(ThreadListLayout, HandlesEmptyAndLoneSections) {
    // Without sections the footer is dropped too, so the count is 0 and not 1. Every search for a
    // row must then give none.
    const ListLayout none = layout({}, {}, ListLayout::Footer::end());
    EXPECT_EQ(none.count(), 0);
    EXPECT_TRUE(none.runs().empty());
    EXPECT_FALSE(none.isCollapsible());
    EXPECT_EQ(none.firstThreadRow(), std::nullopt);
    EXPECT_EQ(none.nearestThreadRow(0), std::nullopt);
    EXPECT_EQ(none.selectableRow(std::nullopt, true), std::nullopt);
    EXPECT_EQ(ListLayout::empty().count(), 0);

    // A lone section cannot be collapsed, and its header cannot be selected.
    const ListLayout lone = layout({section(kMustSee, {layoutDay(2024, 3, 21), layoutDay(2024, 3, 20)})}, {kMustSee});
    EXPECT_TRUE(lone.collapsed().empty());
    // Five rows prove that the collapse request was ignored: the section header, then a date
    // header and a thread for each of two days.
    EXPECT_EQ(lone.count(), 5);
    EXPECT_FALSE(lone.isSelectable(0));
    EXPECT_EQ(lone.selectableRow(2, false), 2);  // up from the first thread: stays
    // Row 0 cannot be selected but may still be a starting point; moving down from it passes the
    // date header at row 1.
    EXPECT_EQ(lone.selectableRow(0, true), 2);

    // An empty stack still shows its header, so the footer follows it.
    const ListLayout empty = layout({section(kMustSee, {})}, {}, ListLayout::Footer::loadingMore());
    EXPECT_EQ(empty.count(), 2);
    EXPECT_EQ(empty.item(1), (LayoutItem{LayoutItem::FooterRow{ListLayout::Footer::loadingMore()}}));
    EXPECT_EQ(empty.selectableRow(std::nullopt, true), std::nullopt);

    // A collapsed first section is one row, still counted, and its header is selectable.
    const ListLayout folded = layout({section(kMustSee, {layoutDay(2024, 3, 21)}), section(kFYI, {layoutDay(2024, 3, 21)}, "f")}, {kMustSee});
    // The rows are the folded header 0, the second header 1, its date header 2 and its thread 3.
    // Moving up from 3 therefore skips 2 and lands on 1.
    EXPECT_EQ(folded.item(1), (LayoutItem{LayoutItem::SectionHeader{1}}));
    EXPECT_EQ(folded.threadCount(), 2);
    EXPECT_TRUE(folded.isSelectable(0));
    EXPECT_EQ(folded.selectableRow(3, false), 1);
}

TEST(ThreadListLayout, MovesTheSelectionOverRowsThatCannotBeSelected) {
    const ListLayout example = exampleLayout();
    // With no selection, both directions give the first thread, not the selectable header at row
    // 0. A selectable row with nothing further to go to keeps the selection. A start that is not
    // selectable cannot keep it, so from the footer at row 11 the result falls back to the first
    // thread, row 2.
    const struct {
        const char* name;
        std::optional<ListLayout::Row> from;
        bool forward;
        std::optional<ListLayout::Row> expected;
    } cases[] = {
        {"no selection, down: the first thread", std::nullopt, true, 2},
        {"no selection, up: the first thread", std::nullopt, false, 2},
        {"over a date header", 3, true, 5},
        {"from a date header to the thread below", 1, true, 2},
        {"up over a date header", 5, false, 3},
        {"last thread onto the collapsed section's header", 9, true, 10},
        {"down from the last selectable row stays", 10, true, 10},
        {"up from the first thread onto the section header", 2, false, 0},
        {"up from the top stays", 0, false, 0},
        {"off the end from the footer: the first thread", 11, true, 2},
        {"from outside the layout", 40, true, 2},
    };
    // The trace adds the case's name to a failure message, and EXPECT lets the remaining cases run
    // after one fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(example.selectableRow(c.from, c.forward), c.expected);
    }
    // From the last thread with a footer below, down stays on that thread.
    const ListLayout lone = layout({section(kMustSee, {layoutDay(2024, 3, 21), layoutDay(2024, 3, 20)})}, {}, ListLayout::Footer::end());
    // The footer at row 5 lies below but cannot be selected, so it must not draw the selection off
    // row 4.
    EXPECT_EQ(lone.selectableRow(4, true), 4);
}

TEST(ThreadListLayout, FindsTheNearestThreadRow) {
    const ListLayout example = exampleLayout();
    // The preferred side depends on the kind of row. Date header 4 has a thread on both sides, 3
    // and 5, and takes the one in its own group below. Section header 10 and footer 11 take the
    // thread above. Rows outside the layout are allowed and give the thread at that end.
    const struct {
        const char* name;
        ListLayout::Row row;
        std::optional<ListLayout::Row> expected;
    } cases[] = {
        {"a thread row itself", 7, 7},
        {"a date header: the thread below", 4, 5},
        {"a section header: the thread above", 10, 9},
        {"the footer: the thread above", 11, 9},
        {"beyond the end: the last thread", 500, 9},
        {"before the start: the first thread", -3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(example.nearestThreadRow(c.row), c.expected);
    }
    // A collapsed section on top has no thread above it: the first one below.
    const ListLayout folded = layout({section(kMustSee, {layoutDay(2024, 3, 21)}), section(kFYI, {layoutDay(2024, 3, 21)}, "f")}, {kMustSee});
    // Rows 1 and 2 are headers, so the first thread below the folded section is row 3.
    EXPECT_EQ(folded.nearestThreadRow(0), 3);
}

TEST(ThreadListLayout, GathersThreadRowsByRangeSectionAndDateGroup) {
    const ListLayout example = exampleLayout();
    // The two rows may come in either order. The closed range 3 to 6 also holds date headers 4 and
    // 6, which are left out.
    EXPECT_EQ(example.threadRowsBetween(6, 3), (ListLayout::RowSet{3, 5}));
    EXPECT_EQ(example.threadRowsBetween(-5, 100), (ListLayout::RowSet{2, 3, 5, 7, 9}));
    EXPECT_EQ(example.threadRowsInSection(0), (ListLayout::RowSet{2, 3, 5, 7, 9}));
    EXPECT_TRUE(example.threadRowsInSection(1).empty());
    EXPECT_EQ(example.threadRowsUnderDateHeader(1), (ListLayout::RowSet{2, 3}));
    // A thread row, a section header and a row outside the layout each give an empty set, so
    // callers need not check the kind of row first.
    EXPECT_TRUE(example.threadRowsUnderDateHeader(2).empty());
    EXPECT_TRUE(example.threadRowsUnderDateHeader(0).empty());
    EXPECT_TRUE(example.threadRowsUnderDateHeader(-1).empty());
}

TEST(ThreadListLayout, TakesHeadersAlongWhenTheirWholeGroupLeaves) {
    const ListLayout example = exampleLayout();
    // A header leaves only when no thread of its group stays. Removing 2, 3, 5 and 7 empties three
    // date groups and takes headers 1, 4 and 6, but thread 9 keeps headers 8 and 0. The collapsed
    // header at row 10 is in none of the results: having no thread rows does not make a section
    // count as leaving.
    const struct {
        const char* name;
        ListLayout::RowSet leaving;
        ListLayout::RowSet expected;
    } cases[] = {
        {"all but one of a group: no header", {2}, {2}},
        {"a whole group: its date header", {2, 3}, {1, 2, 3}},
        {"a whole section: its headers", {2, 3, 5, 7, 9}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"all but one of a section", {2, 3, 5, 7}, {1, 2, 3, 4, 5, 6, 7}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(example.rowsLeaving(c.leaving), c.expected);
    }
}

TEST(ThreadListLayout, LaysOutAHugeSectionFromAFewDates) {
    // 100,000 threads, newest first, one every 30 seconds back from now: every group is filled.
    constexpr ThreadSlice::Index kCount = 100'000;
    // The counters are shared because the callbacks move into the slice while the test still has
    // to read the totals afterwards.
    auto dateCalls = std::make_shared<int>(0), rowCalls = std::make_shared<int>(0);
    const LayoutDate start = kLayoutNow;
    ThreadSlice slice(
        kCount,
        [dateCalls, start](ThreadSlice::Index i) {
            ++*dateCalls;
            return start - i * 2min;
        },
        [rowCalls](ThreadSlice::Index) {
            ++*rowCalls;
            return ThreadSummary{};
        });
    const ListLayout huge = layout({ThreadSection{kMustSee, "", std::move(slice)}});
    // A binary search over n dates takes at most ceil(log2(n + 1)) reads, which is 17 for 100,000.
    // Four searches may therefore read at most 68 dates, whereas a scan would read up to all of
    // them.
    EXPECT_LE(*dateCalls, 4 * static_cast<int>(std::ceil(std::log2(static_cast<double>(kCount) + 1))));
    EXPECT_EQ(*rowCalls, 0);
    // One section header, then a date header and a thread run for each of the four groups, make 1
    // + 4 × 2 = 9 runs. Only the five headers add rows to the threads themselves, hence `kCount +
    // 5`.
    EXPECT_EQ(huge.runs().size(), 9u);
    EXPECT_EQ(huge.count(), kCount + 5);
    // 10:00 back to midnight is 300 threads at two minutes each, 0 to 300 inclusive.
    EXPECT_EQ(huge.runs()[2], (LayoutRun{2, 301, LayoutRun::Threads{0, 0}}));
}

TEST(ThreadListLayout, OnlyTheGmailOfferFooterCarriesAKey) {
    using Footer = ListLayout::Footer;
    EXPECT_EQ(Footer::loadingMore().text(), (Footer::Text{"Loading earlier mail.", std::nullopt}));
    EXPECT_EQ(Footer::end().text(), (Footer::Text{"That’s everything.", std::nullopt}));
    // The values are listed by hand, so a new search footer is checked only once it is added here.
    // The text is compared with the shared wording, not a copy, so rewording does not break this
    // test; the key is spelled out because exactly one value may carry it.
    for (const SearchFooter footer :
         {SearchFooter::end, SearchFooter::truncated, SearchFooter::stillFetching, SearchFooter::offline,
          SearchFooter::providerOffer, SearchFooter::providerSearching, SearchFooter::providerIncluded,
          SearchFooter::providerFailed}) {
        SCOPED_TRACE(SearchWording::footer(footer));
        const auto shown = Footer::search(footer).text();
        EXPECT_EQ(shown.text, SearchWording::footer(footer));
        EXPECT_EQ(shown.key, footer == SearchFooter::providerOffer ? std::optional<std::string>("Ctrl+G") : std::nullopt);
    }
}

}  // namespace
}  // namespace velmo
