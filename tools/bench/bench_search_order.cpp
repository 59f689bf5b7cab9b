// Whether a full-text table whose rowids follow each message's thread's newest date would pay,
// measured on a copy of the fixture mailbox rather than in the store's schema. A broad word's
// candidates are the newest 422 matched threads (twice a page of 201, and twenty); the store finds
// them by reading every match's thread and date from message_thread_date and ordering them all,
// or beyond four times the match cap by walking the threads' recency index, and both grow with
// the mailbox. Keyed by the thread's date (the date in milliseconds times 2^21, plus the message
// rowid's low 21 bits), the same threads are read newest first under ORDER BY rowid DESC,
// stopping once the candidates are found and the date falls below the last one's.
//
// Printed at each size: writing the keyed copy and folding it into one segment (what a migration
// would spend; the store's own table is folded too, since a table just filled in one transaction
// leaves a backlog of merges that made its next few thousand writes cost up to seven times
// more), each full-text search's step both ways, medians of samples taken in alternating order in
// one process, whether both find the same threads, and the whole search as the store runs it,
// with which path it takes; then what moving a thread's rows costs when a reply makes it
// newer (deleted and inserted again under a new key, in transactions of 200 threads as the sync
// writes its slices), beside the 100 µs a message the sync writer's aim of 10,000 a second leaves.
// Run by hand from the build folder: ./bench_search_order [--fixtures DIR] [threads ...] (DIR
// keeps each size's fixture file between runs, since the 500,000-thread one takes minutes).
//
// What it showed (two cores of a shared machine, several runs): both ways find the same threads
// at every size. At 100,000 threads the broad searches (invoice, handover, the phrase, invo) took
// 1.5-2.9 ms keyed against 2.7-5.2 ms read today's way, so the store's whole search, 5.5-9.4 ms,
// would take about 4.3-7.2 ms: ranking, the subject and sender pass and reading the hits cost 3-4
// ms the keyed table does not touch. At 500,000 the keyed step took 2.0-3.6 ms where the whole
// search walking the recency index takes 13-34 ms. Searches with fewer matches than the cap score
// every match and would not use it. The copy is written and folded in 0.2 / 2.6 / 12 s at 10,000
// / 100,000 / 500,000 threads. A moved row cost 114-148 µs at every size once the copy is one
// segment (460-920 µs before, growing with the mailbox), so a reply to a stored thread of two
// costs about 250 µs against the writer's 100 µs a message; a full sync writes each thread whole
// with its newest date known, so only replies to stored threads would move rows. The full-text
// table writes out what it holds whenever a write's rowid falls below the one before: new rows
// written newest thread first cost 66-236 µs a row, in rising key order 44-62, today's 39-98, so
// the sync writer would have to sort each slice's rows by key.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/queries/local_search.hpp"
#include "core/queries/search_query.hpp"
#include "core/store/search_index_row.hpp"
#include "core/store/store.hpp"
#include "core/store/synthetic_mailbox.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/bench/bench_registry.hpp"

namespace velmo::bench_search_order {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSamples = 21;
constexpr std::int64_t kPage = 201;
// The store's candidates for a page: twice the page and twenty, which its ranking then orders.
constexpr std::int64_t kCandidates = 2 * kPage + 20;
// The store reads a broad word's matches up to four times the match cap, and beyond walks the
// threads' recency index instead.
constexpr std::int64_t kMatchesFirstLimit = 4 * LocalSearch::matchCap;
constexpr std::int64_t kMovedThreads = 1000;
constexpr std::int64_t kSliceThreads = 200;

// The full-text searches of the fixture benchmark: those whose page the keyed table would read.
constexpr std::string_view kSearches[] = {
    "invoice", "handover", "budget review", "\"notes from the\"", "from:greta", "from:greta invoice", "invo",
};

// The keyed copy: the store's full-text table under new rowids, and each message's key.
constexpr std::string_view kCreateKeyed = R"sql(
CREATE TABLE bench_search_key (message_rowid INTEGER PRIMARY KEY, key INTEGER NOT NULL UNIQUE);
CREATE VIRTUAL TABLE bench_search_by_date USING fts5(
    subject, sender, body, account_id UNINDEXED, thread_id UNINDEXED, message_id UNINDEXED,
    tokenize = 'unicode61 remove_diacritics 2'
);
INSERT INTO bench_search_key (message_rowid, key)
SELECT message_rowid, last_date * 2097152 + (message_rowid & 2097151) FROM message_thread_date;
INSERT INTO bench_search_by_date (rowid, subject, sender, body, account_id, thread_id, message_id)
SELECT k.key, s.subject, s.sender, s.body, s.account_id, s.thread_id, s.message_id
FROM bench_search_key k CROSS JOIN search_index s ON s.rowid = k.message_rowid ORDER BY k.key;
INSERT INTO bench_search_by_date (bench_search_by_date) VALUES ('optimize');
INSERT INTO search_index (search_index) VALUES ('optimize');
)sql";

// Today's step: every match's thread and date, ordered in full.
constexpr std::string_view kMatchedThreadDates = R"sql(
SELECT d.thread_rowid, d.last_date
FROM search_index
CROSS JOIN message_thread_date d ON d.message_rowid = search_index.rowid
WHERE search_index MATCH :match
)sql";
constexpr std::string_view kThreadOfRowid = "SELECT account_id, id FROM thread WHERE rowid = :rowid";

// The keyed step: matches newest thread first.
constexpr std::string_view kNewestMatches = R"sql(
SELECT rowid FROM bench_search_by_date WHERE bench_search_by_date MATCH :match ORDER BY rowid DESC
)sql";
constexpr std::string_view kThreadOfKey = R"sql(
SELECT d.thread_rowid FROM bench_search_key k CROSS JOIN message_thread_date d ON d.message_rowid = k.message_rowid
WHERE k.key = :key
)sql";

// One thread's keyed rows, and its move: each row deleted and written again under a new key.
constexpr std::string_view kThreadKeys = R"sql(
SELECT k.message_rowid, k.key FROM message_thread_date d
CROSS JOIN bench_search_key k ON k.message_rowid = d.message_rowid WHERE d.thread_rowid = :thread
)sql";
constexpr std::string_view kDeleteKeyed = "DELETE FROM bench_search_by_date WHERE rowid = :key";
constexpr std::string_view kInsertKeyed = R"sql(
INSERT INTO bench_search_by_date (rowid, subject, sender, body, account_id, thread_id, message_id)
SELECT :key, c0, c1, c2, c3, c4, c5 FROM search_index_content WHERE id = :message
)sql";
constexpr std::string_view kUpdateKey = "UPDATE bench_search_key SET key = :key WHERE message_rowid = :message";

// A page's threads, newest first, ties in account and thread id order.
struct PageThread {
    std::int64_t date;
    std::string accountID;
    std::string threadID;

    bool operator==(const PageThread&) const = default;
};

void order(std::vector<PageThread>& page) {
    std::sort(page.begin(), page.end(), [](const PageThread& a, const PageThread& b) {
        return std::tie(b.date, a.accountID, a.threadID) < std::tie(a.date, b.accountID, b.threadID);
    });
    if (static_cast<std::int64_t>(page.size()) > kCandidates) page.resize(static_cast<std::size_t>(kCandidates));
}

std::vector<PageThread> currentPage(Connection& db, const std::string& match) {
    std::vector<std::pair<std::int64_t, std::int64_t>> dated;  // thread rowid, date
    db.forEachRow(kMatchedThreadDates, {{":match", match}},
                  [&dated](const Row& row) { dated.emplace_back(row.int64(0), row.int64(1)); });
    std::sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    dated.erase(std::unique(dated.begin(), dated.end()), dated.end());
    // As the store does, every thread dated like the page's last one is read too.
    std::vector<PageThread> page;
    for (const auto& [rowid, threadDate] : dated) {
        const std::int64_t date = threadDate;
        if (static_cast<std::int64_t>(page.size()) >= kCandidates && date < page.back().date) break;
        db.forEachRow(kThreadOfRowid, {{":rowid", rowid}}, [&](const Row& row) {
            page.push_back(PageThread{date, row.text(0), row.text(1)});
        });
    }
    order(page);
    return page;
}

std::vector<PageThread> keyedPage(Connection& db, const std::string& match) {
    std::vector<std::pair<std::int64_t, std::int64_t>> newest;  // thread rowid, date
    std::unordered_set<std::int64_t> seen;
    Statement& statement = db.cachedStatement(kNewestMatches);
    statement.bind({{":match", match}});
    std::int64_t lastDate = std::numeric_limits<std::int64_t>::max();
    while (statement.step()) {
        const std::int64_t key = statement.row().int64(0);
        const std::int64_t date = key >> 21;
        if (static_cast<std::int64_t>(newest.size()) >= kCandidates && date < lastDate) break;
        // The thread from the key's own index: the full-text row's thread column lies behind its
        // body, and reading it cost a body's pages a row.
        const std::int64_t thread = db.fetchInt64(kThreadOfKey, {{":key", key}}).value_or(0);
        if (!seen.insert(thread).second) continue;  // one of the thread's other matches
        newest.emplace_back(thread, date);
        lastDate = date;
    }
    statement.reset();
    std::vector<PageThread> page;
    for (const auto& [rowid, threadDate] : newest) {
        const std::int64_t date = threadDate;
        db.forEachRow(kThreadOfRowid, {{":rowid", rowid}}, [&](const Row& row) {
            page.push_back(PageThread{date, row.text(0), row.text(1)});
        });
    }
    order(page);
    return page;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> samples) {
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2),
                     samples.end());
    return samples[samples.size() / 2];
}

void measureSearches(Store& store) {
    SearchOptions options;
    options.limit = kPage;
    const Timestamp now = SyntheticMailbox::referenceTime;
    for (const std::string_view text : kSearches) {
        const SearchQuery query(text);
        const std::optional<std::string> match = LocalSearch::matchExpression(query.terms, query.from);
        if (!match) continue;
        std::vector<double> current, keyed, whole;
        bool same = true;
        std::size_t threads = 0;
        store.readSync([&](Connection& db) {
            (void)currentPage(db, *match);  // statements prepared, pages cached
            (void)keyedPage(db, *match);
            for (int i = 0; i < kSamples; ++i) {
                std::vector<PageThread> a, b;
                // Alternating which goes first, so that neither always meets the other's warm cache.
                for (int side = 0; side < 2; ++side) {
                    const bool keyedNow = (side == 0) == (i % 2 == 0);
                    const auto start = Clock::now();
                    (keyedNow ? b : a) = keyedNow ? keyedPage(db, *match) : currentPage(db, *match);
                    (keyedNow ? keyed : current).push_back(millisecondsSince(start));
                }
                same = same && a == b;
                threads = b.size();
            }
            for (int i = 0; i < kSamples; ++i) {
                const auto start = Clock::now();
                (void)LocalSearch::run(db, query, options, "TRASH", now);
                whole.push_back(millisecondsSince(start));
            }
        });
        const std::int64_t matches = store.readSync([&](Connection& db) {
            return LocalSearch::countMatches(db, *match, std::numeric_limits<std::int64_t>::max() - 1);
        });
        // The whole search with the keyed step in place of today's, where the store takes that step.
        std::string path = "reads every match", estimate = "";
        if (matches <= LocalSearch::matchCap) {
            path = "scores every match";
        } else if (matches > kMatchesFirstLimit) {
            path = "walks the recency index";
        } else {
            char text[64];
            std::snprintf(text, sizeof text, ", with the keyed step about %.3f ms",
                          median(whole) - median(current) + median(keyed));
            estimate = text;
        }
        std::printf("  %-20s %6lld matches, %3zu threads, same: %-3s today's step %7.3f ms, keyed %7.3f ms (%.2fx); "
                    "whole search today (%s) %7.3f ms%s\n",
                    std::string(text).c_str(), static_cast<long long>(matches), threads, same ? "yes" : "NO",
                    median(current), median(keyed), median(keyed) / median(current), path.c_str(), median(whole),
                    estimate.c_str());
    }
}

// Moves the rows of kMovedThreads threads spread over the mailbox to a date newer than any, as a
// reply arriving in each would.
void measureMoves(Store& store) {
    const std::int64_t threadCount = store.readSync([](Connection& db) {
        return db.fetchInt64("SELECT MAX(rowid) FROM thread").value_or(0);
    });
    const std::int64_t newest = store.readSync([](Connection& db) {
        return db.fetchInt64("SELECT MAX(last_date) FROM thread").value_or(0);
    });
    std::int64_t rows = 0;
    double deleting = 0, inserting = 0;
    const auto start = Clock::now();
    for (std::int64_t slice = 0; slice < kMovedThreads; slice += kSliceThreads) {
        rows += blockOn(AsyncRuntime::shared().workers(), store.write([&](Connection& db) {
            struct Move {
                std::int64_t message, from, to;
            };
            std::vector<Move> moves;
            for (std::int64_t i = slice; i < slice + kSliceThreads; ++i) {
                const std::int64_t thread = 1 + (i * 7919) % threadCount;
                db.forEachRow(kThreadKeys, {{":thread", thread}}, [&](const Row& row) {
                    const std::int64_t message = row.int64(0);
                    moves.push_back(Move{message, row.int64(1), (newest + 1 + i) * 2097152 + (message & 2097151)});
                });
            }
            // The full-text table writes out what it holds whenever a write's rowid is below the
            // one before, so each transaction deletes and inserts in rising rowid order: moved one
            // by one, a delete below the insert before it cost a segment a row.
            std::sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) { return a.from < b.from; });
            auto phase = Clock::now();
            for (const Move& move : moves) db.execute(kDeleteKeyed, {{":key", move.from}});
            deleting += millisecondsSince(phase);
            std::sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) { return a.to < b.to; });
            phase = Clock::now();
            for (const Move& move : moves) db.execute(kInsertKeyed, {{":key", move.to}, {":message", move.message}});
            inserting += millisecondsSince(phase);
            for (const Move& move : moves) db.execute(kUpdateKey, {{":key", move.to}, {":message", move.message}});
            return static_cast<std::int64_t>(moves.size());
        }));
    }
    const double time = millisecondsSince(start);
    std::printf("  moving %lld threads' %lld rows in slices of %lld threads: %.0f ms, %.1f µs a row, %.1f µs a "
                "thread (the writer's aim leaves 100 µs a message)\n",
                static_cast<long long>(kMovedThreads), static_cast<long long>(rows),
                static_cast<long long>(kSliceThreads), time, 1000.0 * time / static_cast<double>(rows),
                1000.0 * time / static_cast<double>(kMovedThreads));
    std::printf("    of a row: %.1f µs deleting, %.1f µs inserting, %.1f µs the key and the commit\n",
                1000.0 * deleting / static_cast<double>(rows), 1000.0 * inserting / static_cast<double>(rows),
                1000.0 * (time - deleting - inserting) / static_cast<double>(rows));
}

// Writes the rows of kMovedThreads new threads of two messages in slices of kSliceThreads: into
// the keyed table newest thread first, as the engine's slices come, which pays the table's
// write-out at every thread; into it with each slice in rising key order, what the sync writer
// would pay once it sorts a slice's rows; and into today's table under new rowids, as the writer
// does now.
constexpr std::string_view kInsertToday = R"sql(
INSERT INTO search_index (rowid, subject, sender, body, account_id, thread_id, message_id)
SELECT :key, c0, c1, c2, c3, c4, c5 FROM search_index_content WHERE id = :message
)sql";

void measureNewRows(Store& store) {
    const std::int64_t newest = store.readSync([](Connection& db) {
        return db.fetchInt64("SELECT MAX(key) FROM bench_search_key").value_or(0) >> 21;
    });
    const std::int64_t lastRowid = store.readSync([](Connection& db) {
        return db.fetchInt64("SELECT MAX(rowid) FROM search_index_content").value_or(0);
    });
    enum class Way { newestFirst, rising, today };
    for (const Way way : {Way::newestFirst, Way::rising, Way::today}) {
        const std::int64_t base = newest + 1'000'000 * (way == Way::rising ? 2 : 1);
        const auto start = Clock::now();
        for (std::int64_t slice = 0; slice < kMovedThreads; slice += kSliceThreads) {
            blockOn(AsyncRuntime::shared().workers(), store.write([&](Connection& db) {
                for (std::int64_t n = 0; n < kSliceThreads; ++n) {
                    const std::int64_t thread = way == Way::newestFirst ? kMovedThreads - 1 - (slice + n) : slice + n;
                    for (std::int64_t message = 2 * thread + 1; message <= 2 * thread + 2; ++message) {
                        if (way == Way::today) {
                            db.execute(kInsertToday, {{":key", lastRowid + message}, {":message", message}});
                        } else {
                            db.execute(kInsertKeyed,
                                       {{":key", (base + thread) * 2097152 + message}, {":message", message}});
                        }
                    }
                }
            }));
        }
        const char* name = way == Way::newestFirst ? "keyed, newest thread first"
                           : way == Way::rising    ? "keyed, each slice in rising key order"
                                                   : "today's table under new rowids";
        std::printf("  writing %lld new threads' rows, %s: %.1f µs a row\n", static_cast<long long>(kMovedThreads),
                    name, 1000.0 * millisecondsSince(start) / static_cast<double>(2 * kMovedThreads));
    }
}

void measure(std::int64_t threadCount, const std::optional<std::filesystem::path>& fixtures) {
    std::printf("%lld threads\n", static_cast<long long>(threadCount));
    TemporaryDirectory directory;
    const std::filesystem::path kept =
        fixtures ? *fixtures / ("search-order-" + std::to_string(threadCount) + ".sqlite") : std::filesystem::path{};
    const std::string path = directory.file("mail.sqlite").string();
    if (fixtures && std::filesystem::exists(kept)) {
        std::filesystem::copy_file(kept, path);
    } else {
        Store store(path);
        (void)blockOn(AsyncRuntime::shared().workers(),
                      SyntheticMailbox::populate(store, SyntheticMailbox::Options(threadCount, 2, 1, 0.8, 250)));
        blockOn(AsyncRuntime::shared().workers(),
                store.write([](Connection& db) { (void)SearchIndexRow::rebuild(db); }));
    }
    if (fixtures && !std::filesystem::exists(kept)) {
        std::filesystem::create_directories(*fixtures);
        std::filesystem::copy_file(path, kept);
    }
    Store store(path);
    const auto start = Clock::now();
    const std::int64_t rows = blockOn(AsyncRuntime::shared().workers(), store.write([](Connection& db) {
        db.execute(kCreateKeyed);
        return db.fetchInt64("SELECT COUNT(*) FROM bench_search_key").value_or(0);
    }));
    std::printf("  keyed copy of %lld full-text rows written and both tables folded in %.0f ms\n", static_cast<long long>(rows),
                millisecondsSince(start));
    measureSearches(store);
    measureMoves(store);
    measureNewRows(store);
}

}  // namespace

int benchMain(int argc, char** argv) {
    std::vector<std::int64_t> sizes;
    std::optional<std::filesystem::path> fixtures;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--fixtures" && i + 1 < argc) {
            fixtures = argv[++i];
        } else {
            sizes.push_back(std::strtoll(argv[i], nullptr, 10));
        }
    }
    if (sizes.empty()) sizes = {10'000, 100'000, 500'000};
    for (const std::int64_t threads : sizes) measure(threads, fixtures);
    return 0;
}

const BenchRegistration kRegistration{"bench_search_order", benchMain};

}  // namespace velmo::bench_search_order
