/*
 * Checks the window and the list fetch that feeds it against a store of threads one minute apart.
 * Thread i stands at position i with row id i + 1, so expected ids and dates follow from the
 * position. Background reads are queued on an io_context that runs only when a test or the
 * fixture's destructor runs it, which lets a test look at the arriving set before a read can
 * finish. The fetches and windows of a test share one tracker, so pages recorded by one window
 * reach the next fetch.
 */
#include "ui/sources/store_thread_window.hpp"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/store/store_fixture.hpp"
#include "ui/sources/store_list_fetch.hpp"

namespace velmo {
namespace {

// 2026-11-01 12:00 UTC; thread i of the fixture is i minutes older.
constexpr std::int64_t kWindowNow = 1'793'534'400'000;
// The same instant as kWindowNow, as a time point for the window; the SQL takes the milliseconds.
const StoreThreadWindow::Date kWindowNowDate{std::chrono::milliseconds(kWindowNow)};

ThreadQuery windowMustSeeQuery() {
    ThreadQuery query;
    query.destination = Destination::stack(StackKind::mustSee);
    return query;
}

class StoreThreadWindowTest : public StoreFixture {
protected:
    // A page read the window dropped may still be under way on the store's blocking pool, and
    // resumes here: let every one end before the store and the tracker go.
    ~StoreThreadWindowTest() override {
        // A stopped context would make run() return at once, so it is restarted first.
        background.restart();
        background.run();
    }

    // Threads "t0".."t<count-1>" of account a in the must-see stack, t0 the newest; thread i
    // has rowid i + 1.
    void addWindowThreads(std::int64_t count) {
        addAccount("a", "ann@example.com");
        write([&](Connection& db) {
            // The recursion yields i from 0 to count - 1. Its first row is unconditional, so a
            // count of 0 would still insert t0.
            db.execute("INSERT INTO thread (account_id, id, subject, snippet, participants, last_date, message_count, "
                       "is_unread, in_inbox, stack, has_attachment) "
                       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < :count) "
                       "SELECT 'a', 't' || i, 'Subject ' || i, '', '[]', :now - i * 60000, 1, 0, 1, 'mustSee', 0 "
                       "FROM n",
                       {{":count", count}, {":now", kWindowNow}});
        });
    }
    void executeWindowSQL(const std::string& sql) {
        write([&](Connection& db) { db.execute(sql); });
    }
    StoreListFetch fetchWindowList() {
        return read([&](Connection& db) {
            return StoreListFetch::read(db, windowMustSeeQuery(), *tracker, false, kWindowNowDate);
        });
    }
    // Fetches anew on each call, so the window shows the store and the tracker's pages as they are
    // now. The marks come from the argument, not from the fetch, and at least one thread must
    // exist for section 0 to be there.
    std::shared_ptr<StoreThreadWindow> makeWindow(LocalActionMarks marks = {}) {
        auto fetch = fetchWindowList();
        auto& section = fetch.sections.at(0);
        return StoreThreadWindow::make(store, section.index, fetch.mailbox, std::move(marks), kWindowNowDate, tracker,
                                       section.pages, background.get_executor());
    }
    // Runs the background reads started so far to their end.
    void finishWindowReads(const StoreThreadWindow& window) {
        // A read can be waiting on the store's own threads with nothing to run here yet, so the
        // context runs in short slices until the window has cleared its arriving pages. The
        // restart readies it for the next slice or the next call.
        while (!window.state().arriving.empty()) {
            background.run_for(std::chrono::milliseconds(5));
            background.restart();
        }
    }

    std::shared_ptr<StorePageTracker> tracker = std::make_shared<StorePageTracker>();
    // Declared after the tracker, so it is destroyed first.
    asio::io_context background;
};

std::vector<std::int64_t> windowPageNumbers(const StoreThreadWindow::State& state) {
    std::vector<std::int64_t> numbers;
    // The map gives ascending page numbers, whatever the order of use.
    for (const auto& entry : state.pages) numbers.push_back(entry.first);
    return numbers;
}

TEST_F(StoreThreadWindowTest, FetchReadsPageZeroAndTheTrackedPagesThatStillExist) {
    addWindowThreads(600);
    const ThreadSection::ID mustSee = ThreadSection::ID::stack(StackKind::mustSee);
    // Page 0 is left out of the record on purpose: the fetch is expected to bring it anyway.
    tracker->record(mustSee, {4, 2});

    auto fetch = fetchWindowList();
    ASSERT_EQ(fetch.sections.size(), 1U);
    const auto& section = fetch.sections[0];
    EXPECT_EQ(section.index.rowIDs.size(), 600U);
    ASSERT_EQ(section.pages.size(), 3U);
    // Page 4 covers positions 512 to 639, of which 88 exist; page 2 covers 256 to 383.
    EXPECT_EQ(section.pages.at(4).size(), 600U - 512U);
    EXPECT_EQ(section.pages.at(4).front().id.threadID, "t512");
    EXPECT_EQ(section.pages.at(2).back().id.threadID, "t383");
    EXPECT_EQ(section.pages.at(0).size(), 128U);
    EXPECT_EQ(fetch.phase, ListPhase::ready(true));
    EXPECT_TRUE(fetch.marks.marks.empty());

    // After threads went, page 4 starts past the end and is left out.
    executeWindowSQL("DELETE FROM thread WHERE last_date < " + std::to_string(kWindowNow - 500 * 60000));
    auto later = fetchWindowList();
    std::vector<std::int64_t> pages;
    for (const auto& entry : later.sections.at(0).pages) pages.push_back(entry.first);
    EXPECT_EQ(pages, (std::vector<std::int64_t>{0, 2}));
    EXPECT_EQ(later.sections.at(0).pages.at(2).size(), 128U);
}

TEST_F(StoreThreadWindowTest, FetchReadsMarksOnlyWhenAsked) {
    addWindowThreads(3);
    executeWindowSQL("INSERT INTO pending_action (id, account_id, thread_id, kind, payload, state, created_at) "
                     "VALUES ('p1', 'a', 't1', 'archive', '{}', 'queued', " + std::to_string(kWindowNow - 5000) + ")");
    const auto marked = read([&](Connection& db) {
        return StoreListFetch::read(db, windowMustSeeQuery(), *tracker, true, kWindowNowDate);
    });
    EXPECT_EQ(marked.marks.localState(ThreadID{"a", "t1"}, kWindowNowDate), ThreadLocalState::pending);
    // The queued action is still stored; only the flag passed to the fetch differs.
    EXPECT_TRUE(fetchWindowList().marks.marks.empty());
}

TEST_F(StoreThreadWindowTest, ReadsAheadOnlyNearAnEdgeWithinTheSection) {
    // Offsets 32 to 95 ask for nothing. With 120 rows, position 100 picks page 1, whose start at
    // 128 is past the end; with 300 rows, position 130 is offset 2 of page 1 and picks page 0,
    // which the fetch already brought.
    const struct {
        const char* name;
        std::int64_t count;
        std::int64_t position;
        std::set<std::int64_t> arriving;
    } cases[] = {
        {"position 0 has no page before", 300, 0, {}},
        {"page 1 of 120 rows would start past the end", 120, 100, {}},
        {"near the end of page 0 of 300 rows", 300, 100, {1}},
        {"the middle of a page", 300, 64, {}},
        {"near the start of page 2, page 1 not cached", 300, 260, {1}},
        {"near the start of page 1, page 0 cached", 300, 130, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own store and tracker: the thread ids repeat, and pages recorded by
        // an earlier case would start out cached and change what is read ahead.
        store = Store::inMemory();
        tracker = std::make_shared<StorePageTracker>();
        addWindowThreads(c.count);
        auto window = makeWindow();
        EXPECT_EQ(window->row(c.position).id.threadID, "t" + std::to_string(c.position));
        // The context has not run since row() returned, so a started read is still listed.
        EXPECT_EQ(window->state().arriving, c.arriving);
        finishWindowReads(*window);
    }
}

TEST_F(StoreThreadWindowTest, KeepsTheFourLatestPagesMostRecentFirst) {
    addWindowThreads(6 * 128);
    auto window = makeWindow();
    for (std::int64_t page = 0; page < 6; ++page) {
        // Offset 64 is far from both edges, so only the asked-for pages enter the cache.
        EXPECT_EQ(window->row(page * 128 + 64).id.threadID, "t" + std::to_string(page * 128 + 64));
    }
    const auto state = window->state();
    EXPECT_EQ(state.order, (std::vector<std::int64_t>{5, 4, 3, 2}));
    EXPECT_EQ(windowPageNumbers(state), (std::vector<std::int64_t>{2, 3, 4, 5}));
    // The last order recorded was 5, 4, 3, 2; the tracker's answer is expected to hold page 0 as
    // well.
    EXPECT_EQ(tracker->pages(window->sectionID()), (std::vector<std::int64_t>{5, 4, 3, 2, 0}));

    // A cached page moves to the front without being recorded again.
    EXPECT_EQ(window->row(2 * 128 + 40).id.threadID, "t296");
    EXPECT_EQ(window->state().order, (std::vector<std::int64_t>{2, 5, 4, 3}));
    EXPECT_EQ(tracker->pages(window->sectionID()), (std::vector<std::int64_t>{5, 4, 3, 2, 0}));

    // The next fetch starts its window with page 0 and the recorded pages, in ascending order.
    auto next = makeWindow();
    // Five pages are more than maxPages, since trimming waits for the window's first store.
    EXPECT_EQ(next->state().order, (std::vector<std::int64_t>{0, 2, 3, 4, 5}));
}

TEST_F(StoreThreadWindowTest, BackgroundPageEntersSecondAndALatePageIsDropped) {
    addWindowThreads(300);
    auto window = makeWindow();
    (void)window->row(100);
    finishWindowReads(*window);
    EXPECT_EQ(window->state().order, (std::vector<std::int64_t>{0, 1}));
    // Position 130 is on page 1, now cached, so this moves page 1 ahead of page 0.
    EXPECT_EQ(window->row(130).subject, "Subject 130");

    // Page 2's read is started, then the page is read on demand before the read ends; the later
    // arrival, which saw a changed subject, leaves the cached rows alone.
    (void)window->row(250);
    EXPECT_EQ(window->state().arriving, (std::set<std::int64_t>{2}));
    EXPECT_EQ(window->row(270).subject, "Subject 270");
    executeWindowSQL("UPDATE thread SET subject = 'Changed' WHERE id = 't270'");
    finishWindowReads(*window);
    EXPECT_EQ(window->row(270).subject, "Subject 270");
    // Storing the late page would have listed 2 twice.
    EXPECT_EQ(window->state().order, (std::vector<std::int64_t>{2, 1, 0}));
}

TEST_F(StoreThreadWindowTest, UnreadablePageGivesPlaceholdersUntilTheNextWindow) {
    addWindowThreads(300);
    auto window = makeWindow();
    // Makes later page reads fail, while page 0 is already in the window.
    executeWindowSQL("DROP TABLE snooze");
    const auto placeholder = window->row(140);
    // Position 140 has row id 141, which the placeholder carries in its id.
    EXPECT_EQ(placeholder.id, (ThreadID{"", "unread-141"}));
    EXPECT_EQ(placeholder.messageCount, 1);
    EXPECT_EQ(placeholder.subject, "");
    EXPECT_EQ(window->row(0).id.threadID, "t0");  // fetched with the snapshot
    EXPECT_EQ(window->date(140), kWindowNowDate - std::chrono::minutes(140));
    // The placeholders are cached as page 1 like any rows; reading row 0 then put page 0 back in
    // front.
    EXPECT_EQ(window->state().order, (std::vector<std::int64_t>{0, 1}));
    finishWindowReads(*window);
}

TEST_F(StoreThreadWindowTest, OverlaysMarksAsOfTheWindowsMoment) {
    addWindowThreads(3);
    LocalActionMarks marks;
    // The marks are 2 seconds and 1 second old at the window's moment, and the states expected
    // below differ: the older one shows as pending, the newer as synced. The third has no time and
    // its flag set, and shows as failed.
    marks.marks[ThreadID{"a", "t0"}] = {kWindowNowDate - std::chrono::seconds(2), false};
    marks.marks[ThreadID{"a", "t1"}] = {kWindowNowDate - std::chrono::seconds(1), false};
    marks.marks[ThreadID{"a", "t2"}] = {std::nullopt, true};
    auto window = makeWindow(marks);
    EXPECT_EQ(window->row(0).localState, ThreadLocalState::pending);
    EXPECT_EQ(window->row(1).localState, ThreadLocalState::synced);
    EXPECT_EQ(window->row(2).localState, ThreadLocalState::failed);
}

}  // namespace
}  // namespace velmo
