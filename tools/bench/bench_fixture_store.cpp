// The fixture mailbox in a file store at 10,000, 100,000 and 500,000 threads (or the sizes given
// as arguments): how long writing it takes beside the same write into a store without the
// triggers that keep message_thread_date (aim: within 1.2x), how large the file grows, and the
// median time of the reads the inbox leans on most (the newest page of a stack, the per-stack
// counts, the threads that need a reply, opening one thread), then the median of ten runs of each
// of a set of typical local searches, a page of 201 hits as the inbox's search asks, and the
// query plans of each. A closing table sets each search's time at every size beside its time at
// the size before (aim: under 5 ms at 100,000 threads, and a time that follows the hits shown
// rather than the mailbox: within 1.5x of the 100,000 time at 500,000). Run by hand from the
// build folder: ./bench_fixture_store [write] [threads ...] ("write": the writes alone). For a
// profiler, "./bench_fixture_store fixture PATH THREADS" keeps the searched mailbox at PATH and
// "./bench_fixture_store search PATH TEXT [ROUNDS]" runs one search on it that many times and
// prints each statement's time inside SQLite, a mean a run over every run after the first.
// The write's share is fairest measured a process a store, in alternating order
// (tools/bench/fixture_write_ratio.py runs "write-store" and "write-reference" so), since the
// second write of one process meets the page cache and the allocator the first one left.
//
// Where a search's time went at 100,000 threads (two cores, a loaded machine): a broad word such as
// "invoice" (7,500 matches) spent about 0.6 ms counting its matches, 2.5 ms reading every match's
// thread and date from message_thread_date, 0.3 ms sorting them, 0.6 ms testing the newest threads
// one statement each (now one statement a batch), 0.45 ms counting its subject and sender matches
// and 1.2 ms reading the page's 201 threads; a phrase pays its position lists in both the count and
// the read (1.8 and 3.4 ms); a search of at most 3,000 matches such as "from:greta" spends 4.3 ms
// in bm25 and the message rows of its matches. Building the matches' rowids as a JSON array in the
// count and reading their threads from it, rather than matching twice, was slower for all but the
// phrase. Medians of five rounds by compare_fixture_store.py, the previous head against this one:
// one word 6.50 -> 5.63 ms, a prefix 6.76 -> 5.59, a recipient 6.18 -> 5.50, a space 2.45 -> 1.93,
// a phrase 9.55 -> 9.39, unread with a word 10.05 -> 9.53, a sender 7.14 -> 7.04; at 500,000
// threads a word in a space (23 ms) and a phrase (34 ms) still read every match and grow with
// the mailbox. Unread with a word walks the unread threads' own index since: 8.0 -> 7.3 ms at
// 100,000 threads and 61 -> 22 ms at 500,000, where walking every thread read each one's row; its
// matched threads' set (2.8 ms at 100,000) is most of what is left. A broad search counts its
// matches only to the cap since, and guesses from where the counted ones lie among the messages
// whether to read them all or walk: every further statement expanded a word's prefix again, and
// counting a phrase to four times the cap paid its positions once more than the read does.
// Three rounds at 100,000 threads, the previous head against this one: a phrase 8.24 -> 7.21 ms,
// one word 5.09 -> 4.86, a word in a space 4.47 -> 4.25; the others held within their spread
// (unread with a word stays near 6.5 ms, most of it its matched threads' set). At 500,000
// threads (two rounds) none got slower: a phrase 32.8 -> 30.9 ms, a sender 9.3 -> 7.9, a word in
// a space 21.0 -> 18.8, unread with a word 21.5 -> 20.1, where each still walks or reads matches
// that grow with the mailbox. A broad search without thread filters reads its threads from the
// message blocks of search_block newest first since, and stops once no block left can hold a
// thread of its page; a prefix's matches are read once as rowids, since each statement gathers a
// prefix's matches whole whatever rowids it asks for, and a phrase is matched within each step's
// rowid ranges. Three rounds at 100,000 threads on a slower machine than the figures above, the
// previous head against this one: one word 5.94 -> 2.18 ms, a rarer word 5.54 -> 2.45, a prefix
// 4.78 -> 2.05, a phrase 7.26 -> 4.02, broad "re" 15.8 -> 11.6 and "the" 13.9 -> 10.5, the
// others within their spread, and the write beside its reference 1.14x -> 1.11x. At 500,000
// threads, medians of ten runs of each search: one word 18.7 -> 6.4 to 11.1 ms, a rarer word 29.2
// -> 11.8, a prefix 17.4 -> 6.3 to 11.6, a phrase 43.7 -> 7.9, a sender (broad there) 18.0 -> 4.8;
// a prefix still reads its matches' rowids, which grow with the mailbox. A prefix that begins at
// most eight words of the index is spelt out as those words since (search_index_vocabulary), and
// read as words: three rounds by compare_fixture_store.py, the previous head against this one, at
// 500,000 threads one word 7.37 -> 4.45 ms, a rarer word 10.8 -> 4.48, a prefix 5.67 -> 4.22,
// two words 17.2 -> 10.2, a sender 8.26 -> 6.34, a sender and a word 16.4 -> 11.5, broad "re"
// 49.7 -> 11.9 and "the" 64.5 -> 11.9; at 100,000 threads one word 2.08 -> 1.74, two words
// 3.19 -> 2.80, "re" 11.4 -> 5.33, "the" 10.2 -> 4.62, the others within the machine's spread.
// A rare recipient with a word or a thread filter reads the recipient's few messages for their
// threads since, where it walked every thread: "to:runa.lindqvar invoice" 176 -> 3.6 ms at
// 100,000 threads and 518 -> 8.5 at 500,000. The vocabulary's row counts of the spelt-out words
// settle the cap without counting since, where a lone word's count is its rows or the rarest
// piece bounds the whole under the cap: five alternating rounds at 100,000 threads, the previous
// head against this one, one word 1.95 -> 1.67 ms, a prefix 1.89 -> 1.76, unread with a word
// 6.51 -> 5.92, a sender and a word 1.69 -> 1.34, the others within their spread (which reached
// twice the median in the machine's slow minutes). Their counts by column settle the subject
// and sender count of a broad search too since: a broad word such as "invoice" runs no counting
// statement at all (its subject and sender count took 0.34 ms at 100,000 threads), a change
// under this machine's spread of a whole search. What the searches still over 5 ms there
// spend, each statement alone and run in turn with the others so that none keeps the
// processor's caches for itself: "from:greta" 2.1 to 2.8 ms in bm25 over its 1,995 matches, 0.8
// to 2.3 ms in their message rows and about 1.5 ms collecting, ranking and reading the page
// (its rows from the narrow message_thread_date would save about 0.7 ms); "budget is:unread" 3.9
// to 5.7 ms finding the threads of its 7,747 matches. At 500,000 threads "budget review" keeps
// its 408 matches, but each word's vocabulary lookup (0.7 to 1.5 ms), the count (1.0 to 1.7) and
// the scored read (2.8 to 3.7 ms, bm25 weighing each word by its rows) pass over each word's
// whole list, which grows with the mailbox; the full-text index merged into one segment saved
// about 5 % of those.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/queries/inbox_query.hpp"
#include "core/queries/local_search.hpp"
#include "core/queries/needs_reply_query.hpp"
#include "core/queries/statement_log.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/search_index_row.hpp"
#include "core/store/space_definition.hpp"
#include "core/store/store.hpp"
#include "core/store/synthetic_mailbox.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"
#include "tools/bench/bench_registry.hpp"

namespace velmo::bench_fixture_store {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSamples = 101;
constexpr int kSearchSamples = 10;
constexpr std::size_t kPageSize = 50;
constexpr std::int64_t kSearchPage = 201;

// Searches a user types into this mailbox, each with what it stands for.
constexpr struct {
    std::string_view label;
    std::string_view text;
} kTypicalSearches[] = {
    {"one word", "invoice"},
    {"one rarer word", "handover"},
    {"two words", "budget review"},
    {"a phrase", "\"notes from the\""},
    {"a sender", "from:greta"},
    {"a sender and a word", "from:greta invoice"},
    {"a space", "in:atlas"},
    {"a word in a space", "invoice in:atlas"},
    {"a prefix", "invo"},
    {"a recipient", "to:fixture.one"},
    {"unread with a word", "budget is:unread"},
    {"a rare recipient", "to:runa.lindqvar"},
    {"a rare recipient, word", "to:runa.lindqvar invoice"},
    {"a recipient no mail has", "to:nobody.here"},
};
// Broad searches: every row they match is more than the match cap.
constexpr std::string_view kBroadSearches[] = {"a", "re", "the"};

// The triggers of message_thread_date: the write of the reference store goes without them.
constexpr std::string_view kDropThreadDateTriggers = R"sql(
DROP TRIGGER message_thread_date_message_added;
DROP TRIGGER message_thread_date_message_moved;
DROP TRIGGER message_thread_date_message_removed;
DROP TRIGGER message_thread_date_thread_added;
DROP TRIGGER message_thread_date_thread_dated;
DROP TRIGGER message_thread_date_thread_moved;
DROP TRIGGER message_thread_date_thread_removed;
)sql";

// Each search's median by mailbox size, for the closing table.
std::map<std::string_view, std::map<std::int64_t, double>> searchTimes;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <class Work>
double medianMilliseconds(Work work) {
    std::vector<double> samples;
    samples.reserve(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        const auto start = Clock::now();
        work(i);
        samples.push_back(millisecondsSince(start));
    }
    std::nth_element(samples.begin(), samples.begin() + kSamples / 2, samples.end());
    return samples[kSamples / 2];
}

double megabytes(const std::filesystem::path& file) {
    return static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
}

double medianOfTen(const std::function<void()>& work) {
    work();  // statements prepared, pages cached
    std::vector<double> samples;
    for (int i = 0; i < kSearchSamples; ++i) {
        const auto start = Clock::now();
        work();
        samples.push_back(millisecondsSince(start));
    }
    std::sort(samples.begin(), samples.end());
    return (samples[kSearchSamples / 2 - 1] + samples[kSearchSamples / 2]) / 2;
}

// The fixture's space labels become spaces, whose members the save computes from those labels.
void addSpaces(Store& store) {
    blockOn(AsyncRuntime::shared().workers(), store.write([](Connection& db) {
        std::int64_t order = 0;
        for (const std::string_view name : {"Atlas", "Harbor", "Lantern", "Orchard"}) {
            const std::string id = "space-" + std::string(name);
            SpaceDefinition(MailSpace{id, std::string(name), "tray", order++}, std::vector<SpaceRule>{}).save(db);
        }
    }));
}

void measureSearches(Store& store, std::int64_t threadCount) {
    SearchOptions options;
    options.limit = kSearchPage;
    const Timestamp now = SyntheticMailbox::referenceTime;
    const auto runSearch = [&](std::string_view text) {
        return store.readSync([&](Connection& db) {
            return LocalSearch::run(db, SearchQuery(text), options, "TRASH", now);
        });
    };
    const auto matchesOf = [&](std::string_view text) -> long long {
        const SearchQuery query(text);
        const auto match = LocalSearch::matchExpression(query.terms, query.from);
        if (!match) return -1;
        return store.readSync([&](Connection& db) {
            return LocalSearch::countMatches(db, *match, std::numeric_limits<std::int64_t>::max() - 1);
        });
    };

    for (const auto& search : kTypicalSearches) {
        std::size_t hits = 0;
        bool broad = false;
        const double median = medianOfTen([&] {
            const SearchResults results = runSearch(search.text);
            hits = results.hits.size();
            broad = results.isBroad;
        });
        std::printf("  search %-23s %-22s %4zu hits%s, %6lld full-text rows, median of ten: %.3f ms\n",
                    std::string(search.label).c_str(), std::string(search.text).c_str(), hits, broad ? " (broad)" : "",
                    matchesOf(search.text), median);
        searchTimes[search.text][threadCount] = median;
    }
    for (const auto text : kBroadSearches) {
        std::size_t hits = 0;
        bool broad = false;
        const double median = medianOfTen([&] {
            const SearchResults results = runSearch(text);
            hits = results.hits.size();
            broad = results.isBroad;
        });
        std::printf("  broad search %-16s %4zu hits%s, %6lld full-text rows, median of ten: %.3f ms\n",
                    std::string(text).c_str(), hits, broad ? " (broad)" : "", matchesOf(text), median);
    }

    // Each search's statements with their plans; a statement an earlier search showed is named only.
    std::set<std::string> shown;
    store.readSync([&](Connection& db) {
        for (const auto& search : kTypicalSearches) {
            std::printf("  query plans of %s:\n", std::string(search.text).c_str());
            const std::vector<std::string> statements = detail::statementsRun(db, [&] {
                (void)LocalSearch::run(db, SearchQuery(search.text), options, "TRASH", now);
            });
            std::set<std::string> ofThisSearch;
            for (const auto& sql : statements) {
                if (!ofThisSearch.insert(sql).second) continue;
                if (!shown.insert(sql).second) {
                    std::string opening = sql.substr(sql.find_first_not_of("\n "), 60);
                    std::replace(opening.begin(), opening.end(), '\n', ' ');
                    std::printf("    (as above) %s\n", opening.c_str());
                    continue;
                }
                std::printf("    %s\n", sql.c_str());
                for (const auto& step : detail::queryPlan(db, sql)) {
                    std::printf("      %s%s\n", step.isTopLevel ? "" : "  ", step.detail.c_str());
                }
            }
        }
    });
}

// "write" as the first argument: the writes alone, for a profiler or repeated runs.
bool writeOnly = false;

SyntheticMailbox::Options fixtureOptions(std::int64_t threadCount) { return {threadCount, 2, 1, 0.8, 250}; }

// One write alone in this process, of the store as it ships or (`reference`) without the
// thread-date triggers, its time on a line of its own.
void measureOneWrite(std::int64_t threadCount, bool reference) {
    TemporaryDirectory directory;
    Store store(directory.file("mail.sqlite").string());
    if (reference) {
        blockOn(AsyncRuntime::shared().workers(),
                store.write([](Connection& db) { db.execute(kDropThreadDateTriggers); }));
    }
    const auto start = Clock::now();
    const auto summary =
        blockOn(AsyncRuntime::shared().workers(), SyntheticMailbox::populate(store, fixtureOptions(threadCount)));
    std::printf("%lld threads: %s write time %.0f ms (%lld messages)\n", static_cast<long long>(threadCount),
                reference ? "reference" : "store", millisecondsSince(start), static_cast<long long>(summary.messages));
}

void measure(std::int64_t threadCount) {
    TemporaryDirectory directory;
    const std::string path = directory.file("mail.sqlite").string();
    const SyntheticMailbox::Options options = fixtureOptions(threadCount);
    std::printf("%lld threads\n", static_cast<long long>(threadCount));

    {
        // The reference first: the same mailbox into a store that keeps no message_thread_date.
        Store reference(directory.file("reference.sqlite").string());
        blockOn(AsyncRuntime::shared().workers(),
                reference.write([](Connection& db) { db.execute(kDropThreadDateTriggers); }));
        const auto referenceStart = Clock::now();
        (void)blockOn(AsyncRuntime::shared().workers(), SyntheticMailbox::populate(reference, options));
        const double referenceTime = millisecondsSince(referenceStart);

        Store store(path);
        const auto start = Clock::now();
        const auto summary = blockOn(AsyncRuntime::shared().workers(), SyntheticMailbox::populate(store, options));
        const double time = millisecondsSince(start);
        std::printf("  write time: %.0f ms (%lld messages, %lld bodies); without the thread-date triggers %.0f ms: "
                    "%.2fx (aim: at most 1.2x)\n",
                    time, static_cast<long long>(summary.messages), static_cast<long long>(summary.bodies),
                    referenceTime, time / referenceTime);
    }
    std::filesystem::remove(directory.file("reference.sqlite"));
    if (writeOnly) return;
    // Closing the last connection folds the write-ahead log into the file.
    std::printf("  file size: %.1f MiB\n", megabytes(path));

    {
        Store store(path);
        const auto start = Clock::now();
        // The fixture writes no search or recipient rows: the index rebuild fills them.
        blockOn(AsyncRuntime::shared().workers(),
                store.write([](Connection& db) { (void)SearchIndexRow::rebuild(db); }));
        std::printf("  search index fill time: %.0f ms\n", millisecondsSince(start));
    }
    std::printf("  file size with search index: %.1f MiB\n", megabytes(path));

    Store store(path);
    const std::int64_t perAccount = threadCount / 2;
    std::size_t pageRows = 0, messageRows = 0;

    InboxQuery page;
    page.stack = Stack::mustSee;
    page.limit = static_cast<std::int64_t>(kPageSize);
    const double inbox = medianMilliseconds([&](int) {
        pageRows = store.readSync([&page](Connection& db) { return page.fetch(db); }).size();
    });
    std::printf("  inbox page of the newest %zu threads of one stack, median: %.3f ms\n", pageRows, inbox);

    StackCounts counts;
    const double counting = medianMilliseconds([&](int) {
        counts = store.readSync([](Connection& db) { return InboxQuery::stackCounts(db, std::nullopt); });
    });
    std::printf("  inbox threads per stack (%lld, %lld, %lld), median: %.3f ms\n",
                static_cast<long long>(counts[Stack::mustSee]), static_cast<long long>(counts[Stack::fyi]),
                static_cast<long long>(counts[Stack::low]), counting);

    std::size_t needsReplyRows = 0;
    const double needsReply = medianMilliseconds([&](int) {
        needsReplyRows = store.readSync([](Connection& db) {
            return NeedsReplyQuery::threadIDs(db, "fixture-account-1", SyntheticMailbox::referenceTime.date());
        }).size();
    });
    std::printf("  threads of one account needing a reply (%zu), median: %.3f ms\n", needsReplyRows, needsReply);

    const double open = medianMilliseconds([&](int sample) {
        char threadID[16];
        std::snprintf(threadID, sizeof threadID, "t%06llx",
                      static_cast<unsigned long long>((sample * 7919LL) % perAccount));
        store.readSync([&](Connection& db) {
            if (const auto thread = MailThread::fetchOne(db, "fixture-account-1", threadID)) {
                messageRows = Message::fetchThreadMessages(db, thread->accountID, thread->id).size();
            }
        });
    });
    std::printf("  point read of one thread with its messages (the last had %zu), median: %.3f ms\n", messageRows, open);

    addSpaces(store);
    measureSearches(store, threadCount);
}

void printSearchGrowth() {
    std::printf("search medians by mailbox size (ms), each size's beside the size before:\n");
    for (const auto& search : kTypicalSearches) {
        std::printf("  %-23s", std::string(search.text).c_str());
        const auto& times = searchTimes[search.text];
        const double* before = nullptr;
        for (const auto& [threads, median] : times) {
            std::printf("  %lldk %8.3f", static_cast<long long>(threads / 1000), median);
            if (before) std::printf(" (%.2fx)", median / *before);
            before = &median;
        }
        std::printf("\n");
    }
}

// The mailbox the searches read, with its search rows and spaces, kept at `path`.
void writeFixture(const std::string& path, std::int64_t threadCount) {
    Store store(path);
    (void)blockOn(AsyncRuntime::shared().workers(),
                  SyntheticMailbox::populate(store, SyntheticMailbox::Options(threadCount, 2, 1, 0.8, 250)));
    blockOn(AsyncRuntime::shared().workers(), store.write([](Connection& db) { (void)SearchIndexRow::rebuild(db); }));
    addSpaces(store);
}

// Each statement's time inside SQLite, summed by its text over a set of runs.
struct StatementTimes {
    std::map<std::string, std::pair<double, long long>> bySQL;  // milliseconds, runs

    static int record(unsigned, void* context, void* statement, void* nanoseconds) {
        auto& entry = static_cast<StatementTimes*>(context)->bySQL[sqlite3_sql(static_cast<sqlite3_stmt*>(statement))];
        entry.first += static_cast<double>(*static_cast<sqlite3_int64*>(nanoseconds)) / 1e6;
        ++entry.second;
        return 0;
    }
};

void searchRepeatedly(const std::string& path, std::string_view text, int rounds) {
    StatementTimes times;  // outlives the store, whose connections report to it until they close
    Store store(path);
    SearchOptions options;
    options.limit = kSearchPage;
    std::vector<double> samples;
    std::size_t hits = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        hits = store.readSync([&](Connection& db) {
            // The first round warms the caches and goes untimed by statement.
            if (i >= 1) sqlite3_trace_v2(db.handle(), SQLITE_TRACE_PROFILE, StatementTimes::record, &times);
            return LocalSearch::run(db, SearchQuery(text), options, "TRASH", SyntheticMailbox::referenceTime);
        }).hits.size();
        samples.push_back(millisecondsSince(start));
    }
    std::sort(samples.begin(), samples.end());
    std::printf("%s: %zu hits, median of %d: %.3f ms\n", std::string(text).c_str(), hits, rounds,
                samples.empty() ? 0.0 : samples[samples.size() / 2]);
    // Where a run's time went, statement by statement (a mean over the traced runs).
    const double traced = std::max(rounds - 1, 1);
    for (const auto& [sql, time] : times.bySQL) {
        std::string opening = sql.substr(std::min(sql.size(), sql.find_first_not_of("\n ")), 90);
        std::replace(opening.begin(), opening.end(), '\n', ' ');
        std::printf("  %8.3f ms a run, %5.1f runs a run: %s\n", time.first / traced,
                    static_cast<double>(time.second) / traced, opening.c_str());
    }
}

}  // namespace

int benchMain(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "fixture") {
        writeFixture(argv[2], std::strtoll(argv[3], nullptr, 10));
        return 0;
    }
    if ((argc == 4 || argc == 5) && std::string_view(argv[1]) == "search") {
        searchRepeatedly(argv[2], argv[3], argc == 5 ? std::atoi(argv[4]) : 100);
        return 0;
    }
    std::vector<std::int64_t> sizes{10'000, 100'000, 500'000};
    int first = 1;
    if (argc > 1 && (std::string_view(argv[1]) == "write-store" || std::string_view(argv[1]) == "write-reference")) {
        const bool reference = std::string_view(argv[1]) == "write-reference";
        for (int i = 2; i < argc; ++i) measureOneWrite(std::strtoll(argv[i], nullptr, 10), reference);
        return 0;
    }
    if (argc > 1 && std::string_view(argv[1]) == "write") {
        writeOnly = true;
        first = 2;
    }
    if (argc > first) {
        sizes.clear();
        for (int i = first; i < argc; ++i) sizes.push_back(std::strtoll(argv[i], nullptr, 10));
    }
    for (const std::int64_t threads : sizes) measure(threads);
    if (!writeOnly) printSearchGrowth();
    return 0;
}

const BenchRegistration kRegistration{"bench_fixture_store", benchMain};

}  // namespace velmo::bench_fixture_store
