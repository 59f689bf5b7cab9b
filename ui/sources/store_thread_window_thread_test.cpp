#include "ui/sources/store_thread_window.hpp"

#include <gtest/gtest.h>

#include <asio/thread_pool.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/store/store_fixture.hpp"
#include "ui/sources/store_list_fetch.hpp"

namespace velmo {
namespace {

constexpr std::int64_t kConcurrentWindowNow = 1'793'534'400'000;
constexpr std::int64_t kConcurrentWindowRows = 1000;

class StoreThreadWindowConcurrencyTest : public StoreFixture {};

// Threads read rows all over the section at once, each stepping through the pages from its own
// start, so synchronous page reads, background reads and evictions overlap. The background reads
// run on two threads of the test's own, which end them all when joined: few enough that every one
// of them is often waiting for the window while a page is read on demand.
TEST_F(StoreThreadWindowConcurrencyTest, RowsReadFromManyThreadsAreTheRowsAtTheirPositions) {
    addAccount("a", "ann@example.com");
    write([](Connection& db) {
        db.execute("INSERT INTO thread (account_id, id, subject, snippet, participants, last_date, message_count, "
                   "is_unread, in_inbox, stack, has_attachment) "
                   "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < :count) "
                   "SELECT 'a', 't' || i, 'Subject ' || i, '', '[]', :now - i * 60000, 1, 0, 1, 'mustSee', 0 FROM n",
                   {{":count", kConcurrentWindowRows}, {":now", kConcurrentWindowNow}});
    });
    ThreadQuery query;
    query.destination = Destination::stack(StackKind::mustSee);
    const StoreThreadWindow::Date now{std::chrono::milliseconds(kConcurrentWindowNow)};
    auto tracker = std::make_shared<StorePageTracker>();
    auto fetch = read([&](Connection& db) { return StoreListFetch::read(db, query, *tracker, false, now); });
    auto& section = fetch.sections.at(0);
    asio::thread_pool background(2);
    auto window = StoreThreadWindow::make(store, section.index, fetch.mailbox, {}, now, tracker, section.pages,
                                          background.get_executor());

    std::atomic<int> wrongRows{0};
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 4; ++reader) {
        readers.emplace_back([&window, &wrongRows, reader] {
            for (std::int64_t step = 0; step < 400; ++step) {
                const std::int64_t position = (reader * 251 + step * 37) % kConcurrentWindowRows;
                if (window->row(position).id.threadID != "t" + std::to_string(position)) ++wrongRows;
            }
        });
    }
    for (auto& reader : readers) reader.join();
    background.join();
    EXPECT_EQ(wrongRows.load(), 0);
    const auto state = window->state();
    EXPECT_LE(state.order.size(), StoreThreadWindow::maxPages);
    EXPECT_EQ(state.order.size(), state.pages.size());
    EXPECT_TRUE(state.arriving.empty());
}

}  // namespace
}  // namespace velmo
