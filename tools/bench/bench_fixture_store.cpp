// The fixture mailbox in a file store at 20,000 and 100,000 threads: how long writing it takes,
// how large the file grows, and the median time of the reads the inbox leans on most (the newest
// page of a stack, the per-stack counts, the threads that need a reply, a word search, opening one
// thread). Run by hand from the build folder. The page should take about as long at either size:
// it walks an index newest first and stops after one page.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/queries/inbox_query.hpp"
#include "core/queries/needs_reply_query.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/store.hpp"
#include "core/store/synthetic_mailbox.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"

namespace velmo {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSamples = 101;
constexpr std::size_t kPageSize = 50;
// A word of the fixture's subjects and bodies that matches far more than one page of threads.
constexpr std::string_view kCommonWord = R"("review"*)";

// The fixture writes no search rows; the full-text index is filled as the index rebuild fills it,
// one row per message keyed by the message's rowid.
constexpr std::string_view kFillSearchIndex = R"sql(
INSERT INTO search_index (rowid, subject, sender, body, account_id, thread_id, message_id)
SELECT m.rowid, t.subject,
       trim(IFNULL(json_extract(m.from_addr, '$.name'), '') || ' ' || IFNULL(json_extract(m.from_addr, '$.email'), '')),
       CASE WHEN m.body_state = 'loaded' THEN b.text END,
       m.account_id, m.thread_id, m.id
FROM message m
LEFT JOIN thread t ON t.account_id = m.account_id AND t.id = m.thread_id
LEFT JOIN message_body b ON b.account_id = m.account_id AND b.message_id = m.id
)sql";
constexpr std::string_view kSearchCandidates = R"sql(
SELECT m.account_id, m.thread_id, bm25(search_index, 8.0, 4.0, 1.0) AS score
FROM search_index
CROSS JOIN message m ON m.rowid = search_index.rowid
WHERE search_index MATCH :match
ORDER BY score, m.date DESC
)sql";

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

// Threads whose messages match the word, best first, until a page is full; each is then loaded.
std::vector<MailThread> searchPage(Connection& db) {
    std::vector<std::pair<std::string, std::string>> keys;
    std::set<std::pair<std::string, std::string>> seen;
    db.forEachRow(kSearchCandidates, {{":match", kCommonWord}}, [&](const Row& row) {
        std::pair<std::string, std::string> key{row.text(0), row.text(1)};
        if (keys.size() < kPageSize && seen.insert(key).second) keys.push_back(std::move(key));
    });
    std::vector<MailThread> threads;
    for (const auto& [accountID, threadID] : keys) {
        if (auto thread = MailThread::fetchOne(db, accountID, threadID)) threads.push_back(std::move(*thread));
    }
    return threads;
}

void measure(std::int64_t threadCount) {
    TemporaryDirectory directory;
    const std::string path = directory.file("mail.sqlite").string();
    const SyntheticMailbox::Options options(threadCount, 2, 1, 0.8, 250);
    std::printf("%lld threads\n", static_cast<long long>(threadCount));

    {
        Store store(path);
        const auto start = Clock::now();
        const auto summary = blockOn(AsyncRuntime::shared().workers(), SyntheticMailbox::populate(store, options));
        std::printf("  write time: %.0f ms (%lld messages, %lld bodies)\n", millisecondsSince(start),
                    static_cast<long long>(summary.messages), static_cast<long long>(summary.bodies));
    }
    // Closing the last connection folds the write-ahead log into the file.
    std::printf("  file size: %.1f MiB\n", megabytes(path));

    {
        Store store(path);
        const auto start = Clock::now();
        blockOn(AsyncRuntime::shared().workers(), store.write([](Connection& db) { db.execute(kFillSearchIndex); }));
        std::printf("  search index fill time: %.0f ms\n", millisecondsSince(start));
    }
    std::printf("  file size with search index: %.1f MiB\n", megabytes(path));

    Store store(path);
    const std::int64_t perAccount = threadCount / 2;
    std::size_t pageRows = 0, searchRows = 0, messageRows = 0;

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

    const double search = medianMilliseconds([&](int) { searchRows = store.readSync(searchPage).size(); });
    std::printf("  search for %s with %zu results, median: %.3f ms\n", std::string(kCommonWord).c_str(), searchRows,
                search);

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
}

}  // namespace
}  // namespace velmo

int main() {
    for (const std::int64_t threads : {20'000, 100'000}) velmo::measure(threads);
    return 0;
}
