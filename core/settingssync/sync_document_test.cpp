/*
 * Pins down the cloud and keyed JSON forms of a synced document, the order that decides between
 * two entries, the merge built on that order and the trimming to a policy's limits. Entries are
 * built by one helper and compared as whole values, so a wrong stamp, device or value shows. Some
 * encoded texts are also run through jq, a reader independent of the encoder, so jq has to be
 * installed where these tests run.
 */
#include "core/settingssync/sync_document.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "platform/process/python_tool.hpp"

namespace velmo {
namespace {

// Without a value the entry is a deletion marker, so a call with two arguments builds one, while
// passing "" builds a live entry that holds empty text.
SyncEntry syncTestEntry(std::int64_t stamp, std::string device, std::optional<std::string> value = std::nullopt) {
    return SyncEntry{.stamp = stamp, .device = std::move(device), .value = std::move(value)};
}

// jq's sorted compact form of the bytes: what a reader we did not write makes of them.
std::string syncTestJq(const std::string& bytes) {
    const auto result = runTool("jq", {"-S", "-c", "."}, bytes);
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this function
    // returns a string; the input bytes are printed with the failure.
    EXPECT_EQ(result.exitStatus, 0) << bytes;
    // jq ends its output with a newline that the encoder does not write, so it has to go before
    // the two are compared.
    std::string output = result.output;
    while (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}

}  // namespace

TEST(SyncDocument, EncodesTheSortedCompactWireForm) {
    const SyncDocument marker{.entries = {{"k", syncTestEntry(5, "dev")}}};
    const std::string bytes = marker.cloudData(SyncDocumentPolicy::standard);
    EXPECT_EQ(bytes, R"({"e":{"k":{"d":"dev","t":5}},"f":1})");
    // Equal bytes mean the text was already sorted and compact, since jq would have reordered or
    // closed up anything else.
    EXPECT_EQ(syncTestJq(bytes), bytes);

    // The awkward cases together: keys given out of order, a negative stamp, a stamp beyond 32
    // bits, an empty value that must stay apart from an absent one, and text with a slash, quotes
    // and a non-ASCII letter.
    const SyncDocument several{.entries = {{"z/1", syncTestEntry(-3, "b", "a/b \"c\" ü")},
                                           {"a", syncTestEntry(1'767'000'000'000, "a", "")}}};
    const std::string text = several.cloudData(SyncDocumentPolicy::standard);
    EXPECT_EQ(text, R"({"e":{"a":{"d":"a","t":1767000000000,"v":""},"z/1":{"d":"b","t":-3,"v":"a/b \"c\" ü"}},"f":1})");
    EXPECT_EQ(syncTestJq(text), text);
    EXPECT_EQ(SyncDocument::fromCloudData(text), several);
}

TEST(SyncDocument, ReadsOnlyWellFormedFormatOne) {
    // A bad entry gives no document at all, not a document without that entry. "format 1.0" is
    // refused because the number has to be an integer and not just equal to 1, and
    // 9223372036854775808 is one more than the largest 64-bit stamp. The last case is an ordinary
    // literal because a raw one would not turn \xff into a byte.
    const struct {
        const char* name;
        std::string bytes;
        std::optional<SyncDocument> expected;
    } cases[] = {
        {"empty entries", R"({"e":{},"f":1})", SyncDocument{}},
        {"null value is absent", R"({"e":{"k":{"d":"x","t":1,"v":null}},"f":1})",
         SyncDocument{.entries = {{"k", syncTestEntry(1, "x")}}}},
        {"other keys ignored", R"({"e":{"k":{"d":"x","t":1,"q":[]}},"f":1,"z":true})",
         SyncDocument{.entries = {{"k", syncTestEntry(1, "x")}}}},
        {"extreme stamps", R"({"e":{"a":{"d":"","t":-9223372036854775808},"b":{"d":"","t":9223372036854775807}},"f":1})",
         SyncDocument{.entries = {{"a", syncTestEntry(INT64_MIN, "")}, {"b", syncTestEntry(INT64_MAX, "")}}}},
        {"format 2", R"({"e":{},"f":2})", std::nullopt},
        {"format 1.0", R"({"e":{},"f":1.0})", std::nullopt},
        {"not JSON", "{\"e\":{},", std::nullopt},
        {"not an object", "[1]", std::nullopt},
        {"no format", R"({"e":{}})", std::nullopt},
        {"no entries", R"({"f":1})", std::nullopt},
        {"stamp past int64", R"({"e":{"k":{"d":"x","t":9223372036854775808}},"f":1})", std::nullopt},
        {"stamp 1.5", R"({"e":{"k":{"d":"x","t":1.5}},"f":1})", std::nullopt},
        {"stamp text", R"({"e":{"k":{"d":"x","t":"1"}},"f":1})", std::nullopt},
        {"no device", R"({"e":{"k":{"t":1}},"f":1})", std::nullopt},
        {"value a number", R"({"e":{"k":{"d":"x","t":1,"v":3}},"f":1})", std::nullopt},
        {"entries a list", R"({"e":[],"f":1})", std::nullopt},
        {"not UTF-8", "{\"e\":{\"\xff\":{\"d\":\"x\",\"t\":1}},\"f\":1}", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SyncDocument::fromCloudData(c.bytes), c.expected);
    }
}

TEST(SyncDocument, KeepsTheKeyedFormWithTheWireEntries) {
    const SyncDocument document{.entries = {{"a", syncTestEntry(2, "d", "v")}, {"b", syncTestEntry(3, "e")}}};
    // The entry objects are those of the cloud form, but they sit under "entries" and there is no
    // "f".
    EXPECT_EQ(document.keyed().dump(), R"({"entries":{"a":{"d":"d","t":2,"v":"v"},"b":{"d":"e","t":3}}})");
    EXPECT_EQ(SyncDocument::fromKeyed(document.keyed()), document);
    // An object with only the cloud form's "e" is refused here and does not pass for an empty
    // document.
    EXPECT_EQ(SyncDocument::fromKeyed(nlohmann::json::parse(R"({"e":{}})")), std::nullopt);
    EXPECT_EQ(SyncDocument::fromKeyed(nlohmann::json::parse(R"({"entries":{"a":{"d":1,"t":2}}})")), std::nullopt);
}

TEST(SyncEntry, OrdersByStampThenDeviceThenValue) {
    // Both directions are checked, because a.wins(b) being false can mean that b wins or that
    // neither does. In the first row the device "z" and its value point the other way, to show
    // that they are not looked at once the stamp decides. The two spellings of é count as equal
    // devices, so "b" against "a" decides that row.
    const struct {
        const char* name;
        SyncEntry a, b;
        bool aWins, bWins;
    } cases[] = {
        {"greater stamp", syncTestEntry(2, "a"), syncTestEntry(1, "z", "z"), true, false},
        {"equal stamps: greater device", syncTestEntry(5, "mac-b"), syncTestEntry(5, "mac-a", "x"), true, false},
        {"equal stamp and device: greater value", syncTestEntry(5, "d", "b"), syncTestEntry(5, "d", "a"), true, false},
        {"absent against empty", syncTestEntry(5, "d"), syncTestEntry(5, "d", ""), false, false},
        {"equal", syncTestEntry(5, "d", "x"), syncTestEntry(5, "d", "x"), false, false},
        {"composed and decomposed devices are one", syncTestEntry(5, "\xc3\xa9", "b"),
         syncTestEntry(5, "e\xcc\x81", "a"), true, false},
        {"scalar order past ASCII", syncTestEntry(5, "\xc3\xa9"), syncTestEntry(5, "z"), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.wins(c.b), c.aWins);
        EXPECT_EQ(c.b.wins(c.a), c.bWins);
    }
}

TEST(SyncDocument, MergesEntryByEntryKeepingTheWinner) {
    // One key for each outcome: "kept" wins by stamp 9 over 8, "lost" has equal stamps and goes to
    // device "b" although that entry is a deletion, "tie" has no winner, and the last key of each
    // side has no counterpart.
    const SyncDocument mine{.entries = {{"kept", syncTestEntry(9, "a", "mine")},
                                        {"lost", syncTestEntry(1, "a", "old")},
                                        {"tie", syncTestEntry(4, "a")},
                                        {"only mine", syncTestEntry(1, "a", "m")}}};
    const SyncDocument theirs{.entries = {{"kept", syncTestEntry(8, "b", "theirs")},
                                          {"lost", syncTestEntry(1, "b")},
                                          {"tie", syncTestEntry(4, "a", "")},
                                          {"only theirs", syncTestEntry(2, "b", "t")}}};
    const SyncDocument expected{.entries = {{"kept", syncTestEntry(9, "a", "mine")},
                                            {"lost", syncTestEntry(1, "b")},
                                            {"tie", syncTestEntry(4, "a")},
                                            {"only mine", syncTestEntry(1, "a", "m")},
                                            {"only theirs", syncTestEntry(2, "b", "t")}}};
    EXPECT_EQ(mine.merging(theirs), expected);
    // The same winners whichever side merges, except where neither wins and each keeps its own.
    auto swapped = theirs.merging(mine);
    // Here the receiver is the other side, which keeps its own empty value for "tie", so that
    // entry is replaced before the whole documents are compared.
    swapped.entries["tie"] = syncTestEntry(4, "a");
    EXPECT_EQ(swapped, expected);
}

TEST(SyncDocumentPolicy, TrimsToTheNewestThatFit) {
    SyncEntries many;
    for (int i = 0; i < 401; ++i) many.emplace("k" + std::to_string(i), syncTestEntry(1000 + i, "dev"));
    // The two oldest share a stamp: the smaller device id goes.
    many["k0"] = syncTestEntry(1001, "dev-a");
    many["k1"] = syncTestEntry(1001, "dev-b");
    // The estimate is 16 + 1494 for the keys + 1207 for the devices + 401 * 40 = 18757, well below
    // 32768, so the count limit alone causes the trim.
    ASSERT_LT(SyncDocumentPolicy::estimatedBytes(many), SyncDocumentPolicy::small.maxBytes);
    const auto trimmed = SyncDocumentPolicy::small.trim(many);
    EXPECT_EQ(trimmed.size(), 400u);
    EXPECT_FALSE(trimmed.contains("k0"));
    EXPECT_TRUE(trimmed.contains("k1"));
    EXPECT_TRUE(trimmed.contains("k400"));

    // 16 + 5 * (2 + 3 + value + 40): at exactly both limits nothing goes.
    SyncEntries exact;
    for (int i = 0; i < 5; ++i) exact.emplace("e" + std::to_string(i), syncTestEntry(i, "dev", std::string(10, 'x')));
    const SyncDocumentPolicy limits{.maxEntries = 5, .maxBytes = 16 + 5 * 55};
    ASSERT_EQ(SyncDocumentPolicy::estimatedBytes(exact), limits.maxBytes);
    EXPECT_EQ(limits.trim(exact), exact);
    const SyncDocumentPolicy oneEntryLess{.maxEntries = 4, .maxBytes = limits.maxBytes};
    // 290 bytes hold four entries, 16 + 4 * 55 = 236, but a fifth would make 291.
    const SyncDocumentPolicy oneByteLess{.maxEntries = 5, .maxBytes = limits.maxBytes - 1};
    EXPECT_EQ(oneEntryLess.trim(exact).size(), 4u);
    EXPECT_EQ(oneByteLess.trim(exact).size(), 4u);

    // The newest entry does not fit, so no older one is considered, however small.
    SyncEntries large{{"big", syncTestEntry(100, "dev", std::string(40'000, 'x'))},
                      {"a", syncTestEntry(1, "dev", "1")},
                      {"b", syncTestEntry(2, "dev")}};
    // "big" alone comes to 16 + 3 + 3 + 40000 + 40 = 40062, past the limit of 32768.
    EXPECT_TRUE(SyncDocumentPolicy::small.trim(large).empty());
    EXPECT_EQ(SyncDocument{.entries = large}.cloudData(SyncDocumentPolicy::small), R"({"e":{},"f":1})");
}

}  // namespace velmo
