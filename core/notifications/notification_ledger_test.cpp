/*
 * Exercises the ledger in two halves: first reconciling and listing the standing threads, then the
 * JSON form. The reconciling tests build small ledgers by hand around one fixed time and check
 * both the returned strays and what is left in the maps. The JSON tests share one ledger filled
 * with awkward values, which is read back, used as the target of failing reads and handed to
 * Python as an independent reader.
 */
#include "core/notifications/notification_ledger.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "platform/process/python_tool.hpp"

namespace velmo {
namespace {

using Ledger = NotificationLedger;

// A fixed time keeps the results independent of the clock. ReadsBackWhatItWrote spells out this
// number and the one before it as JSON text, so they have to change together.
constexpr std::int64_t kNow = 1'768'464'900'000;

Ledger::Posted postedAt(std::int64_t at) { return {.lastDate = Timestamp{at - 60'000}, .postedAt = Timestamp{at}}; }

TEST(NotificationLedger, KeepsWhatIsShownOrWasJustPosted) {
    // From the minimum to kNow the distance is 2^63 + kNow. Wrapped into a signed value it would
    // be negative, hence below the grace, and the entry would wrongly be kept. From minimum to
    // maximum it would wrap to -1.
    constexpr std::int64_t minimum = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t maximum = std::numeric_limits<std::int64_t>::max();
    const struct {
        const char* name;
        std::int64_t postedAt, now;
        bool delivered, kept;
    } cases[] = {
        {"posted 5 s ago", kNow - 5'000, kNow, false, true},
        {"posted exactly 10,000 ms ago", kNow - 10'000, kNow, false, true},
        {"posted 10,001 ms ago", kNow - 10'001, kNow, false, false},
        {"posted 11 s ago", kNow - 11'000, kNow, false, false},
        {"posted after now", kNow + 60'000, kNow, false, true},
        {"posted long ago and still shown", kNow - 86'400'000, kNow, true, true},
        // now - postedAt does not fit in 64 bits: a wrapped difference would read as "just posted".
        {"a damaged postedAt far in the past", minimum, kNow, false, false},
        {"a damaged postedAt far in the future", maximum, -kNow, false, true},
        {"the widest gap there is", minimum, maximum, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ThreadRef ref{"a", "t"};
        Ledger ledger;
        ledger.posted[ref] = postedAt(c.postedAt);
        // The summary gets the same time as the thread, so every row tests the pruning of both
        // maps at once.
        ledger.summaries["all"] = {.threads = {ref}, .postedAt = Timestamp{c.postedAt}};
        const std::set<std::string> delivered =
            c.delivered ? std::set<std::string>{"thread/a/t", "summary/all"} : std::set<std::string>{};
        // No row has strays: what is delivered has its entry in the ledger, and otherwise nothing
        // is delivered.
        EXPECT_EQ(ledger.reconcile(delivered, Timestamp{c.now}), std::vector<std::string>{});
        EXPECT_EQ(ledger.posted.contains(ref), c.kept);
        EXPECT_EQ(ledger.summaries.contains("all"), c.kept);
    }
}

TEST(NotificationLedger, ReturnsTheStraysOfItsOwnKindsInOrder) {
    Ledger ledger;
    ledger.floors["a"] = Timestamp{kNow - 600'000};
    ledger.decided[{"a", "old"}] = Timestamp{kNow - 900'000};
    ledger.posted[{"a", "shown"}] = postedAt(kNow - 60'000);
    // Posted 60 s ago, past the grace, and missing from `delivered` below, so this entry has to
    // go.
    ledger.posted[{"a", "gone"}] = postedAt(kNow - 60'000);
    ledger.summaries["space/s"] = {
        .space = NotificationSpace{"s", "S"}, .threads = {{"a", "x"}}, .postedAt = Timestamp{kNow - 60'000}};
    const Ledger before = ledger;
    // Two identifiers have no entry in the ledger and are of its kinds. The others are accounted
    // for, carry another producer's prefix or, as "Thread/a/x" does, differ from the ledger's
    // prefix in case.
    const std::set<std::string> delivered{"thread/a/shown", "thread/a/stray", "summary/space/s",
                                          "summary/all",    "sent/act",       "todo/d",
                                          "sendfailed/act", "followup/a/t",   "Thread/a/x"};
    // "summary/all" comes first because the order is that of the text, not threads before
    // summaries.
    EXPECT_EQ(ledger.reconcile(delivered, Timestamp{kNow}),
              (std::vector<std::string>{"summary/all", "thread/a/stray"}));
    EXPECT_EQ(ledger.posted.size(), 1u);
    EXPECT_TRUE(ledger.posted.contains({"a", "shown"}));
    // Compared with the copy taken before the call, since reconcile changes the ledger in place.
    EXPECT_EQ(ledger.summaries, before.summaries);
    EXPECT_EQ(ledger.floors, before.floors);
    EXPECT_EQ(ledger.decided, before.decided);
}

// The thread {"a", "t"} stands alone and in two summaries but is expected once, while {"c",
// "decided only"} must not appear.
TEST(NotificationLedger, ListsEachStandingThreadOnce) {
    Ledger ledger;
    ledger.posted[{"a", "t"}] = postedAt(kNow);
    ledger.posted[{"b", "u"}] = postedAt(kNow);
    ledger.summaries["all"] = {.threads = {{"a", "t"}, {"a", "v"}}, .postedAt = Timestamp{kNow}};
    ledger.summaries["space/s"] = {
        .space = NotificationSpace{"s", "S"}, .threads = {{"a", "t"}}, .postedAt = Timestamp{kNow}};
    ledger.decided[{"c", "decided only"}] = Timestamp{kNow};
    EXPECT_EQ(ledger.standingThreads(), (std::set<ThreadRef>{{"a", "t"}, {"a", "v"}, {"b", "u"}}));
    EXPECT_EQ(Ledger{}.standingThreads(), std::set<ThreadRef>{});
}

// Holds the values most likely to suffer on the way through JSON: an account id with a slash, a
// thread id with a quote, a negative time, the largest 64-bit time and a summary without threads.
// Other tests count its entries, so an addition here changes the sizes in ReadsBackWhatItWrote and
// the total in the Python test.
Ledger fullLedger() {
    Ledger ledger;
    ledger.floors["a"] = Timestamp{kNow - 600'000};
    ledger.floors["b/2"] = Timestamp{-5};
    ledger.decided[{"a", "t1"}] = Timestamp{kNow - 1};
    ledger.decided[{"b/2", "t\"2"}] = Timestamp{std::numeric_limits<std::int64_t>::max()};
    ledger.posted[{"a", "t1"}] = {.lastDate = Timestamp{kNow - 1}, .postedAt = Timestamp{kNow}, .withSummary = true};
    ledger.posted[{"a", "t3"}] = postedAt(kNow);
    ledger.summaries["all"] = {.threads = {{"a", "t4"}, {"b/2", "t5"}}, .postedAt = Timestamp{kNow}};
    ledger.summaries["space/s"] = {.space = NotificationSpace{"s", "Work"}, .threads = {}, .postedAt = Timestamp{kNow}};
    return ledger;
}

TEST(NotificationLedger, WritesTheEmptyLedgerWithItsFourKeys) {
    const nlohmann::json json = Ledger{};
    // The keys come out in alphabetical order, not in the order to_json lists them, because
    // nlohmann::json sorts object members by default.
    EXPECT_EQ(json.dump(), R"({"decided":[],"floors":{},"posted":[],"summaries":{}})");
    EXPECT_EQ(json.get<Ledger>(), Ledger{});
}

TEST(NotificationLedger, ReadsBackWhatItWrote) {
    const Ledger ledger = fullLedger();
    const nlohmann::json json = ledger;
    // Goes through text instead of reading the value directly, so escaping and number formatting
    // are tested as well.
    EXPECT_EQ(nlohmann::json::parse(json.dump()).get<Ledger>(), ledger);
    // Two decisions make four elements, a ref and its time in turn; the entry of account "a" sorts
    // first.
    EXPECT_EQ(json["decided"].size(), 4u);
    EXPECT_EQ(json["decided"][0], nlohmann::json::parse(R"({"accountID":"a","threadID":"t1"})"));
    EXPECT_EQ(json["decided"][1], kNow - 1);
    EXPECT_EQ(json["posted"][1],
              nlohmann::json::parse(R"({"lastDate":1768464899999,"postedAt":1768464900000,"withSummary":true})"));
    EXPECT_FALSE(json["summaries"]["all"].contains("space"));
    EXPECT_EQ(json["summaries"]["space/s"]["space"], nlohmann::json::parse(R"({"id":"s","name":"Work"})"));
    // The second copy has the same hash and compares equal, so it is dropped and two ledgers
    // remain.
    std::unordered_set<Ledger> distinct{ledger, Ledger{}, ledger};
    EXPECT_EQ(distinct.size(), 2u);
}

// The input has t2 before t1, a ref with its ids swapped round, no "withSummary", no "space" and
// an unknown "extra", which is ignored.
TEST(NotificationLedger, ReadsTheOptionalMembersAndPairsInAnyOrder) {
    const auto ledger = nlohmann::json::parse(R"({
        "floors": {"a": 5},
        "decided": [{"threadID": "t2", "accountID": "a"}, 7, {"accountID": "a", "threadID": "t1"}, 8],
        "posted": [{"accountID": "a", "threadID": "t1"}, {"lastDate": 1, "postedAt": 2}],
        "summaries": {"all": {"threads": [{"accountID": "b", "threadID": "x"}, {"accountID": "a", "threadID": "y"}],
                              "postedAt": 3}},
        "extra": true})")
                            .get<Ledger>();
    EXPECT_EQ(ledger.decided,
              (std::map<ThreadRef, Timestamp>{{{"a", "t1"}, Timestamp{8}}, {{"a", "t2"}, Timestamp{7}}}));
    EXPECT_FALSE(ledger.posted.at({"a", "t1"}).withSummary);
    EXPECT_EQ(ledger.summaries.at("all").space, std::nullopt);
    EXPECT_EQ(ledger.summaries.at("all").threads, (std::set<ThreadRef>{{"a", "y"}, {"b", "x"}}));
}

// The rows cover missing members, wrong types, broken pairs and times that are not 64-bit
// integers; 9223372036854775808 is one more than the largest of those.
TEST(NotificationLedger, RefusesADamagedLedgerWhole) {
    const struct {
        const char* name;
        const char* json;
    } cases[] = {
        {"no decided", R"({"floors":{},"posted":[],"summaries":{}})"},
        {"no floors", R"({"decided":[],"posted":[],"summaries":{}})"},
        {"no posted", R"({"floors":{},"decided":[],"summaries":{}})"},
        {"no summaries", R"({"floors":{},"decided":[],"posted":[]})"},
        {"an odd-length posted",
         R"({"floors":{},"decided":[],"posted":[{"accountID":"a","threadID":"t"}],"summaries":{}})"},
        {"an odd-length decided",
         R"({"floors":{},"decided":[{"accountID":"a","threadID":"t"},1,{"accountID":"a","threadID":"u"}],"posted":[],"summaries":{}})"},
        {"decided as an object", R"({"floors":{},"decided":{},"posted":[],"summaries":{}})"},
        {"a floor of 1.5", R"({"floors":{"a":1.5},"decided":[],"posted":[],"summaries":{}})"},
        {"a decided time of 1.5",
         R"({"floors":{},"decided":[{"accountID":"a","threadID":"t"},1.5],"posted":[],"summaries":{}})"},
        {"a posted time as text",
         R"({"floors":{},"decided":[],"posted":[{"accountID":"a","threadID":"t"},{"lastDate":"1","postedAt":2}],"summaries":{}})"},
        {"a summary time of 1.5",
         R"({"floors":{},"decided":[],"posted":[],"summaries":{"all":{"threads":[],"postedAt":1.5}}})"},
        {"a time past 64 bits", R"({"floors":{"a":9223372036854775808},"decided":[],"posted":[],"summaries":{}})"},
        {"a ref without its thread", R"({"floors":{},"decided":[{"accountID":"a"},1],"posted":[],"summaries":{}})"},
        {"a summary ref without its account",
         R"({"floors":{},"decided":[],"posted":[],"summaries":{"all":{"threads":[{"threadID":"t"}],"postedAt":1}}})"},
        {"a summary without threads", R"({"floors":{},"decided":[],"posted":[],"summaries":{"all":{"postedAt":1}}})"},
        {"a space without a name",
         R"({"floors":{},"decided":[],"posted":[],"summaries":{"space/s":{"space":{"id":"s"},"threads":[],"postedAt":1}}})"},
        {"not an object", R"([])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a full ledger so that a partial read would show. The summary without
        // threads, for one, fails only after floors, decided and posted have been read.
        Ledger ledger = fullLedger();
        EXPECT_ANY_THROW(nlohmann::json::parse(c.json).get_to(ledger));
        EXPECT_EQ(ledger, fullLedger()) << "no partial ledger";
    }
}

TEST(NotificationLedger, WritesIntegerTimesThatPythonReads) {
    const auto python = pythonProgram();
    // Without an interpreter the test is reported as skipped, not failed.
    if (!python) GTEST_SKIP() << "python3 is not installed";
    // The slice [1::2] picks the values out of a flat pair array. The check on type is strict
    // because Python would compare 5.0 and 5 as equal, hiding a time written as a float.
    const std::string script = R"(
import json, sys
ledger = json.load(sys.stdin)
times = list(ledger["floors"].values()) + ledger["decided"][1::2]
for posted in ledger["posted"][1::2]:
    times += [posted["lastDate"], posted["postedAt"]]
times += [summary["postedAt"] for summary in ledger["summaries"].values()]
assert all(type(time) is int for time in times), times
print(sorted(ledger), len(times), max(times), ledger["decided"][0]["threadID"]))";
    const ToolResult result = runTool(*python, {"-c", script}, nlohmann::json(fullLedger()).dump());
    EXPECT_EQ(result.exitStatus, 0);
    // Ten times: two floors, two decisions, two for each of the two posted threads and one for
    // each of the two summaries. The largest must arrive with every digit, which a double could
    // not hold.
    EXPECT_EQ(result.output, "['decided', 'floors', 'posted', 'summaries'] 10 9223372036854775807 t1\n");
}

}  // namespace
}  // namespace velmo
