// What tone learning's read of an account's newest sent mail costs on a large mailbox: a file store
// whose first account holds 60,000 messages (one in eight sent, each with a stored text) and whose
// second holds 20,000 more, read for the 150 newest sent messages as tone learning asks. Printed:
// the median and the 95th percentile of 40 reads on the store's reader, beside the query plan, so a
// run shows whether the read walks an index by date or sorts every message of the account.
// Run by hand from the build folder: ./bench_tone_sent_mail
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/assist/store_sent_mail.hpp"
#include "core/queries/statement_log.hpp"
#include "core/store/store.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/bench/bench_registry.hpp"

namespace velmo::bench_tone_sent_mail {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFirstAccountMessages = 60'000;
constexpr int kSecondAccountMessages = 20'000;
constexpr int kSentEvery = 8;
constexpr int kSentRead = 150;
constexpr int kReads = 40;

constexpr std::string_view kInsertMessage = R"sql(
INSERT INTO message (account_id, id, thread_id, from_addr, to_addrs, date, label_ids, body_state)
VALUES (:account, :id, :thread, '{"email":"ann@example.com"}', '[{"email":"bob@example.com"}]', :date, :labels, 'loaded')
)sql";
constexpr std::string_view kInsertBody = R"sql(
INSERT INTO message_body (account_id, message_id, text) VALUES (:account, :id, :text)
)sql";

void populate(Connection& db, const std::string& account, int count) {
    db.execute("INSERT INTO account (id, email, sync_state) VALUES ('" + account + "', '" + account +
               "@example.com', 'idle')");
    for (int i = 0; i < count; ++i) {
        const std::string id = account + "-m" + std::to_string(i);
        const bool sent = i % kSentEvery == 0;
        // Dates interleave the accounts, as mail of several accounts arrives.
        db.execute(kInsertMessage, {{":account", account},
                                    {":id", id},
                                    {":thread", account + "-t" + std::to_string(i / 4)},
                                    {":date", static_cast<std::int64_t>(i) * 60'000 + (account == "a1" ? 0 : 30'000)},
                                    {":labels", sent ? R"(["SENT"])" : R"(["INBOX","CATEGORY_UPDATES"])"}});
        db.execute(kInsertBody, {{":account", account},
                                 {":id", id},
                                 {":text", "Thanks, that works for me. See you on Thursday at ten. " + id}});
    }
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

}  // namespace

int benchMain(int, char**) {
    TemporaryDirectory directory;
    Store store(directory.file("mail.sqlite").string());
    const auto& workers = AsyncRuntime::shared().workers();
    blockOn(workers, store.write([](Connection& db) {
        populate(db, "a1", kFirstAccountMessages);
        populate(db, "a2", kSecondAccountMessages);
    }));

    std::vector<double> wall;
    std::size_t read = 0;
    for (int round = 0; round < kReads; ++round) {
        const auto start = Clock::now();
        read = blockOn(workers, store.read([](Connection& db) {
                           return StoreSentMail::recentSentMail(db, "a1", kSentRead).size();
                       }));
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::printf("newest %d sent of %d messages (%d of another account): %zu read\n", kSentRead, kFirstAccountMessages,
                kSecondAccountMessages, read);
    std::printf("  median %.2f ms, 95th percentile %.2f ms\n", percentile(wall, 0.5), percentile(wall, 0.95));
    blockOn(workers, store.read([](Connection& db) {
        const auto statements =
            detail::statementsRun(db, [&db] { (void)StoreSentMail::recentSentMail(db, "a1", kSentRead); });
        for (const std::string& statement : statements) {
            for (const auto& step : detail::queryPlan(db, statement)) std::printf("  plan: %s\n", step.detail.c_str());
        }
        return 0;
    }));
    return 0;
}

const BenchRegistration kRegistration{"bench_tone_sent_mail", benchMain};

}  // namespace velmo::bench_tone_sent_mail
