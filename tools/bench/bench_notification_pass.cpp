// One pass of the notifications about new mail over the fixture mailbox of 50,000 threads in a
// file store: the snapshot read in one read of the store, then the plan, with every account's
// floor a day before the fixture's present, or further back where a day holds fewer than 1,000 of
// the account's threads, so that every account's window is full. Prints the median and worst of ten passes (aim: under
// 100 ms) beside the median of a raw prepared read of the same windows, and, from SQLite's own
// statement timings in one further pass, the share of the statements run per thread (sender, part
// taken, spaces, summary, sign-in secret) in the time the statements took.
// Run by hand from the build folder: ./bench_notification_pass
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/notifications/notification_planner.hpp"
#include "core/notifications/notification_reader.hpp"
#include "core/notifications/thread_space_resolver.hpp"
#include "core/store/store.hpp"
#include "core/store/synthetic_mailbox.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/bench/bench_registry.hpp"

namespace velmo::bench_notification_pass {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int64_t kPassThreads = 50'000;
constexpr std::int64_t kPassAccounts = 4;
constexpr int kPasses = 10;
constexpr std::int64_t kDay = 86'400'000;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Nanoseconds per statement text's first line, timed from each statement's start to its end on
// the steady clock (SQLite's own profile times are whole milliseconds on this platform).
struct StatementTimes {
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> byText;  // total ns, runs
    std::map<void*, Clock::time_point> started;

    static int record(unsigned event, void* context, void* statement, void*) {
        auto& times = *static_cast<StatementTimes*>(context);
        if (event == SQLITE_TRACE_STMT) {
            times.started.try_emplace(statement, Clock::now());
            return 0;
        }
        const auto start = times.started.find(statement);
        if (start == times.started.end()) return 0;
        std::string text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        text = text.substr(0, text.find('\n'));
        auto& entry = times.byText[text];
        entry.first += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start->second).count();
        entry.second += 1;
        times.started.erase(start);
        return 0;
    }
};

// Each account's floor just below its 1,001st newest thread, so that its window is full.
Timestamp fullWindowFloor(Connection& db, const std::string& account) {
    const auto date = db.fetchInt64(
        "SELECT last_date FROM thread WHERE account_id = :account ORDER BY last_date DESC LIMIT 1 OFFSET 1000",
        {{":account", account}});
    return Timestamp{date.value_or(0)};
}

// The statements a pass runs once per account or once in all; every other one runs per thread.
bool runsPerThread(const std::string& firstLine) {
    return firstLine != "SELECT * FROM thread" && firstLine != "SELECT COUNT(*) FROM thread" &&
           firstLine != "SELECT id, email FROM account";
}

}  // namespace

int benchMain(int, char**) {
    TemporaryDirectory directory;
    Store store(directory.file("mail.sqlite").string());
    (void)blockOn(AsyncRuntime::shared().workers(),
                  SyntheticMailbox::populate(store, SyntheticMailbox::Options(kPassThreads, kPassAccounts, 1, 0.8, 250)));
    const Timestamp now = SyntheticMailbox::referenceTime;

    NotificationPlanner::Input input;
    input.authorization = NotificationAuthorization::authorized(true);
    input.now = now;
    NotificationLedger ledger;
    const auto accounts = store.readSync([](Connection& db) {
        std::vector<std::string> ids;
        db.forEachRow("SELECT id FROM account ORDER BY id", {}, [&ids](const Row& row) { ids.push_back(row.text(0)); });
        return ids;
    });
    // A day back holds too few of the fixture's threads to fill a window, so the floor goes back
    // as far as a full window needs when a day is not enough.
    store.readSync([&](Connection& db) {
        for (const std::string& account : accounts) {
            ledger.floors[account] = std::min(Timestamp{now.milliseconds - kDay}, fullWindowFloor(db, account));
        }
        return 0;
    });
    const ThreadSpaceResolver resolver;

    std::vector<double> passes, raw;
    std::size_t threads = 0, fresh = 0, posts = 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        const auto start = Clock::now();
        const NotificationSnapshot snapshot = store.readSync([&](Connection& db) {
            return NotificationReader::snapshot(db, ledger, resolver, now, {});
        });
        input.accountIDs = snapshot.accountIDs;
        input.threads = snapshot.threads;
        input.unreadMustSee = snapshot.unreadMustSee;
        const NotificationPlan plan = NotificationPlanner::plan(input, ledger);
        passes.push_back(millisecondsSince(start));
        threads = snapshot.threads.size();
        fresh = static_cast<std::size_t>(std::count_if(snapshot.threads.begin(), snapshot.threads.end(),
                                                       [](const NotifiableThread& t) { return t.isUnread && t.inInbox; }));
        posts = plan.posts().size();

        const auto rawStart = Clock::now();
        std::int64_t rows = store.readSync([&](Connection& db) {
            std::int64_t count = 0;
            for (const std::string& account : accounts) {
                db.forEachRow("SELECT * FROM thread WHERE account_id = :account AND last_date > :floor "
                              "ORDER BY last_date DESC LIMIT 1000",
                              {{":account", account}, {":floor", ledger.floors.at(account).milliseconds}},
                              [&count](const Row&) { ++count; });
            }
            return count;
        });
        raw.push_back(millisecondsSince(rawStart));
        if (rows == 0) std::printf("the raw read found no thread\n");
    }

    StatementTimes times;
    store.readSync([&](Connection& db) {
        sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, StatementTimes::record, &times);
        const NotificationSnapshot snapshot = NotificationReader::snapshot(db, ledger, resolver, now, {});
        sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
        return snapshot.threads.size();
    });

    std::sort(passes.begin(), passes.end());
    std::sort(raw.begin(), raw.end());
    std::printf("notification pass over %lld threads in %lld accounts, floors a day back or as far as a full window needs: %zu threads read, %zu "
                "unread in the inbox, %zu posts\n",
                static_cast<long long>(kPassThreads), static_cast<long long>(kPassAccounts), threads, fresh, posts);
    std::printf("  snapshot and plan: median %.2f ms, worst %.2f ms of %d (aim: under 100 ms); raw window read: "
                "median %.2f ms\n",
                passes[passes.size() / 2], passes.back(), kPasses, raw[raw.size() / 2]);
    std::int64_t total = 0, perThread = 0;
    for (const auto& [text, entry] : times.byText) {
        total += entry.first;
        if (runsPerThread(text)) perThread += entry.first;
        std::printf("    %8.2f ms in %6lld runs: %s\n", static_cast<double>(entry.first) / 1e6,
                    static_cast<long long>(entry.second), text.c_str());
    }
    std::printf("  per-thread statements: %.2f ms of %.2f ms in statements (%.0f%%)\n",
                static_cast<double>(perThread) / 1e6, static_cast<double>(total) / 1e6,
                total ? 100.0 * static_cast<double>(perThread) / static_cast<double>(total) : 0.0);
    return 0;
}

const BenchRegistration kRegistration{"bench_notification_pass", benchMain};

}  // namespace velmo::bench_notification_pass
