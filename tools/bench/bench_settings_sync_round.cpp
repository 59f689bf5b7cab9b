// What one round of the mail database's settings-sync target costs: a file store with 200 spaces
// of 5 rules, 400 sender overrides, 5 accounts with 400 snoozes, 400 thread overrides and 60
// inbox labels each (300 labels). Printed: the first round, which takes every value in, and the
// median and 95th percentile of 20 later rounds handed the cloud's copies of what the first
// pushed (the aim is a median under 50 ms), beside a reference measured in the same run: every
// row of the tables a round reads, stepped on the writer without decoding.
// Run by hand from the build folder: ./bench_settings_sync_round
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/settingssync/store_settings_sync.hpp"
#include "core/store/store.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/bench/bench_registry.hpp"

namespace velmo::bench_settings_sync_round {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSpaces = 200;
// Also the bound of the index into kRuleKinds, so it can't exceed that array's five entries.
constexpr int kRulesPerSpace = 5;
constexpr int kSenders = 400;
constexpr int kAccounts = 5;
constexpr int kPerAccount = 400;
constexpr int kLabelsPerAccount = 60;
// Few enough that the 95th percentile, index 20 * 95 / 100 = 19, is the slowest round.
constexpr int kRounds = 20;
// A fixed time rather than the clock's, so that each run stores and syncs the same values.
constexpr std::int64_t kNow = 1'767'225'600'000;

// One kind for each rule of a space, by position. "sender" comes twice, but the two rules carry
// different values.
constexpr const char* kRuleKinds[] = {"account", "sender", "domain", "label", "sender"};
constexpr const char* kStacks[] = {"mustSee", "fyi", "low"};

// Fills the tables with values made from the loop counters, so each run gets the same rows. It
// expects empty tables, as the ids are fixed, and runs inside the caller's single write.
void populate(Connection& db) {
    for (int space = 0; space < kSpaces; ++space) {
        const std::string id = "space-" + std::to_string(space);
        // Even spaces get a colour and odd ones a null, so both cases go through the sync. The
        // icon is the one name that benchMain offers the target as known.
        db.execute("INSERT INTO space (id, name, icon, sort_order, icon_color) VALUES (:id, :name, 'label', :order, :colour)",
                   {{":id", id}, {":name", "Space " + std::to_string(space)}, {":order", space},
                    {":colour", space % 2 == 0 ? SqlValue(std::string("plum")) : SqlValue(nullptr)}});
        for (int rule = 0; rule < kRulesPerSpace; ++rule) {
            db.execute("INSERT INTO space_rule (space_id, kind, value) VALUES (:id, :kind, :value)",
                       {{":id", id}, {":kind", kRuleKinds[rule]}, {":value", "value" + std::to_string(space * 10 + rule) + "@example.com"}});
        }
    }
    for (int sender = 0; sender < kSenders; ++sender) {
        db.execute("INSERT INTO sender_override (email, stack, updated_at) VALUES (:email, :stack, 1)",
                   {{":email", "sender" + std::to_string(sender) + "@example.com"}, {":stack", kStacks[sender % 3]}});
    }
    // Thread and label ids repeat from one account to the next, so "thread-0" exists five times
    // and the account id tells the rows apart.
    for (int account = 0; account < kAccounts; ++account) {
        const std::string id = "a" + std::to_string(account);
        db.execute("INSERT INTO account (id, email, sync_state) VALUES (:id, :email, 'idle')",
                   {{":id", id}, {":email", "user" + std::to_string(account) + "@example.com"}});
        for (int index = 0; index < kPerAccount; ++index) {
            const std::string thread = "thread-" + std::to_string(index);
            // Wake times rise by one from kNow. The later rounds run at kNow + 1 to kNow + 20, so
            // by the last one each account's snoozes 0 to 20 have reached their wake time.
            db.execute("INSERT INTO snooze (account_id, thread_id, wake_at, restore_label_ids) VALUES (:a, :t, :w, '[\"INBOX\"]')",
                       {{":a", id}, {":t", thread}, {":w", kNow + index}});
            db.execute("INSERT INTO thread_stack_override (account_id, thread_id, stack, updated_at) VALUES (:a, :t, :s, 1)",
                       {{":a", id}, {":t", thread}, {":s", kStacks[index % 3]}});
        }
        for (int label = 0; label < kLabelsPerAccount; ++label) {
            const std::string labelID = "Label_" + std::to_string(label);
            db.execute("INSERT INTO label (account_id, id, name, type) VALUES (:a, :l, :n, 'user')",
                       {{":a", id}, {":l", labelID}, {":n", "Label " + std::to_string(label)}});
            db.execute("INSERT INTO inbox_label (account_id, label_id, stack) VALUES (:a, :l, :s)",
                       {{":a", id}, {":l", labelID}, {":s", kStacks[label % 3]}});
        }
    }
}

// The floor to compare a round with: SQLite produces each row in full, but the callback reads no
// column. Of the rows counted, populate wrote 6,200: 200 spaces, 1,000 rules, 400 senders, 2,000
// snoozes, 2,000 thread overrides, 300 inbox labels and 300 labels. The account table is not among
// those read.
std::int64_t stepAll(Connection& db) {
    std::int64_t rows = 0;
    for (const char* table : {"space", "space_rule", "sender_override", "snooze", "thread_stack_override", "inbox_label",
                              "label", "settings_sync"}) {
        db.forEachRow(std::string("SELECT * FROM ") + table, {}, [&rows](const Row&) { ++rows; });
    }
    return rows;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int benchMain(int, char**) {
    // Must outlive the store whose file it holds, so it is declared first.
    TemporaryDirectory directory;
    Store store(directory.file("mail.sqlite").string());
    const auto& workers = AsyncRuntime::shared().workers();
    blockOn(workers, store.write([](Connection& db) { populate(db); }));
    StoreSettingsSync target(store, SystemLabels::gmail(), SyncSpaceIcons{.names = {"label"}, .fallback = "label"});

    auto start = Clock::now();
    // The first round is handed no cloud documents. What it returns is kept, since each later
    // round is given it as the cloud's copy.
    const auto pushed = blockOn(workers, target.round({}, true, kNow, "mac-a", {}));
    const double first = millisecondsSince(start);
    std::size_t entries = 0;
    for (const auto& [name, document] : pushed) entries += document.entries.size();

    std::vector<double> rounds, raw;
    std::int64_t rows = 0;
    for (int round = 0; round < kRounds; ++round) {
        start = Clock::now();
        // The time moves on by one each round while the documents stay the same, so a round has no
        // new cloud value to take in.
        const auto again = blockOn(workers, target.round(pushed, true, kNow + 1 + round, "mac-a", {}));
        rounds.push_back(millisecondsSince(start));
        // Nothing is expected here. A line printed means that the round found something to push,
        // and so did more than compare. Printing falls between the two timed spans and adds to
        // neither.
        if (!again.empty()) std::printf("  a later round pushed %zu documents\n", again.size());
        start = Clock::now();
        // Run through the writer and blockOn like the fill, so the reference also includes the
        // cost of handing work over and waiting for it.
        rows = blockOn(workers, store.write([](Connection& db) { return stepAll(db); }));
        raw.push_back(millisecondsSince(start));
    }
    std::printf("settings sync round over %d spaces of %d rules, %d senders, %d accounts with %d snoozes and thread "
                "overrides and %d inbox labels each: %zu documents, %zu entries\n",
                kSpaces, kRulesPerSpace, kSenders, kAccounts, kPerAccount, kLabelsPerAccount, pushed.size(), entries);
    std::printf("  first round, every value taken in: %.2f ms\n", first);
    // Both lists must be sorted before the indexing below. With 20 rounds the median is index 10,
    // the upper of the two middle values.
    std::sort(rounds.begin(), rounds.end());
    std::sort(raw.begin(), raw.end());
    std::printf("  later round (aim: median under 50 ms): median %.2f ms, 95th percentile %.2f ms\n", rounds[kRounds / 2],
                rounds[kRounds * 95 / 100]);
    std::printf("  reference, %lld rows of the tables read stepped without decoding: median %.2f ms\n",
                static_cast<long long>(rows), raw[kRounds / 2]);
    // Success whatever the times were: the aim is printed for the reader to compare, not checked.
    return 0;
}

const BenchRegistration kRegistration{"bench_settings_sync_round", benchMain};

}  // namespace velmo::bench_settings_sync_round
