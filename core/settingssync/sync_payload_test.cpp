/*
 * Fixes the JSON text of the space and snooze payloads and what their decoders accept. Encoding is
 * compared with exact strings, so key order and left-out keys count; decoding is tested by round
 * trips and by tables of texts that read or do not. An optional part of the wrong type refuses the
 * whole text and is not just dropped.
 */
#include <gtest/gtest.h>

#include "core/settingssync/snooze_payload.hpp"
#include "core/settingssync/space_payload.hpp"

namespace velmo {
namespace {

TEST(SpacePayload, EncodesSortedKeysAndRulesWithoutAnEmptyColour) {
    SpacePayload payload{.n = "Work/Team", .i = "label", .o = 3, .r = {{"sender", "x"}, {"label", "y"}}, .c = std::nullopt};
    // The rules are given out of order, and the sort puts "label" before "sender".
    payload.sortRules();
    const std::string expected = R"({"i":"label","n":"Work/Team","o":3,"r":[["label","y"],["sender","x"]]})";
    EXPECT_EQ(payload.encoded(), expected);
    // An empty colour is written like an absent one, so it would not come back as "" from a round
    // trip; the round trip below uses a real colour.
    payload.c = "";
    EXPECT_EQ(payload.encoded(), expected);
    payload.c = "plum";
    EXPECT_EQ(payload.encoded(), R"({"c":"plum","i":"label","n":"Work/Team","o":3,"r":[["label","y"],["sender","x"]]})");
    EXPECT_EQ(SpacePayload::decoded(payload.encoded()), payload);
}

TEST(SpacePayload, SortsRulesByKindThenValueAcrossTheSeparator) {
    // "domain" ends up first although its value "z" is the greatest, because the kind is compared
    // before the value.
    SpacePayload payload{.n = "n", .i = "i", .o = 0, .r = {{"sender", "b"}, {"sender", "a"}, {"domain", "z"}}, .c = std::nullopt};
    payload.sortRules();
    // The outer parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ(payload.r, (std::vector<std::vector<std::string>>{{"domain", "z"}, {"sender", "a"}, {"sender", "b"}}));
}

TEST(SpacePayload, ReadsOnlyWhatAnotherDeviceCouldHaveWritten) {
    // A rule with a single part reads, since its parts have to be text but need not come in twos.
    // The position must be an integer within 64 bits, so 1.5 and 9223372036854775808, one past the
    // largest, are both refused.
    const struct {
        const char* name;
        std::string_view text;
        bool reads;
    } cases[] = {
        {"all keys", R"({"i":"a","n":"b","o":-4,"r":[]})", true},
        {"unknown keys ignored", R"({"i":"a","n":"b","o":1,"r":[],"z":true})", true},
        {"null colour", R"({"c":null,"i":"a","n":"b","o":1,"r":[]})", true},
        {"a pair of another length", R"({"i":"a","n":"b","o":1,"r":[["sender"]]})", true},
        {"no name", R"({"i":"a","o":1,"r":[]})", false},
        {"no rules", R"({"i":"a","n":"b","o":1})", false},
        {"fractional position", R"({"i":"a","n":"b","o":1.5,"r":[]})", false},
        {"position past 64 bits", R"({"i":"a","n":"b","o":9223372036854775808,"r":[]})", false},
        {"a rule part that is no text", R"({"i":"a","n":"b","o":1,"r":[["sender",1]]})", false},
        {"a colour that is no text", R"({"c":3,"i":"a","n":"b","o":1,"r":[]})", false},
        {"an array", "[]", false},
        {"not JSON", "{", false},
        {"invalid UTF-8", "{\"i\":\"\xff\",\"n\":\"b\",\"o\":1,\"r\":[]}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpacePayload::decoded(c.text).has_value(), c.reads);
    }
}

TEST(SnoozePayload, EncodesLabelsBeforeTheWakeTimeAndLeavesAbsentLabelsOut) {
    const SnoozePayload payload{.w = 1767225600123, .l = std::vector<std::string>{"INBOX", "Label_7"}};
    EXPECT_EQ(payload.encoded(), R"({"l":["INBOX","Label_7"],"w":1767225600123})");
    EXPECT_EQ(SnoozePayload::decoded(payload.encoded()), payload);
    EXPECT_EQ((SnoozePayload{.w = -5, .l = std::nullopt}).encoded(), R"({"w":-5})");
    // An empty list stays apart from an absent one: [] reads as present with no labels.
    EXPECT_EQ(SnoozePayload::decoded(R"({"l":[],"w":1})"), (SnoozePayload{.w = 1, .l = std::vector<std::string>{}}));
}

TEST(SnoozePayload, ReadsOnlyWhatAnotherDeviceCouldHaveWritten) {
    // Labels may be missing or null, but a single one that is not text refuses the payload, and so
    // does a missing wake time.
    const struct {
        const char* name;
        std::string_view text;
        bool reads;
    } cases[] = {
        {"wake time only", R"({"w":1})", true},
        {"null labels", R"({"l":null,"w":1})", true},
        {"no wake time", R"({"l":[]})", false},
        {"text wake time", R"({"w":"1"})", false},
        {"labels not an array", R"({"l":"INBOX","w":1})", false},
        {"a label that is no text", R"({"l":[1],"w":1})", false},
        {"not JSON", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SnoozePayload::decoded(c.text).has_value(), c.reads);
    }
}

}  // namespace
}  // namespace velmo
