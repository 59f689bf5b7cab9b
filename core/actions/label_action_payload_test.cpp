/*
 * Checks that a label action payload has one exact stored JSON text, reads back unchanged from it,
 * and compares and hashes consistently. Two builders supply the data: fullMerge() sets every
 * optional member of the payload and minimalDelete() sets none, so the encoding is covered in both
 * forms. The refusal cases take the full merge's encoded text and spoil one place each. The last
 * tests read payloads through pending action rows and compare label receipts built from the same
 * merge.
 */
#include "core/actions/label_action_payload.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/actions/label_receipt.hpp"
#include "core/store/json_column.hpp"
#include "core/store/pending_action.hpp"

namespace velmo {
namespace {

// A merge with every optional member present and every patch member filled.
LabelActionPayload fullMerge() {
    // The inbox and rules lists each pair an entry that has its optional fields with one that
    // lacks them, so one payload shows both how a stack is written and that an absent one leaves
    // no key.
    const LabelPatch forward{
        .restoreLabels = {{.accountID = "a1", .id = "Label_1", .name = "Trips", .type = LabelType::user,
                           .role = LabelRole::space}},
        .names = {{"Label_2", "Travel"}},
        .threads = {{.threadID = "t1", .add = {"Label_2"}, .remove = {"Label_1"}}},
        .messages = {{.messageID = "m1", .add = {"Label_2"}, .remove = {"Label_1"}}},
        .inbox = {{.labelID = "Label_1"}, {.labelID = "Label_2", .stack = Stack::fyi}},
        .rules = {{.spaceID = "s1", .remove = "Trips", .add = "Travel"}, {.spaceID = "s2"}},
        .removeLabelIDs = {"Label_1"},
    };
    return LabelActionPayload{
        .kind = LabelActionKind::merge,
        .change = {LabelChange::Merge{.from = "Label_1", .into = "Label_2"}},
        .forward = forward,
        .inverse = LabelPatch{.removeLabelIDs = {"Label_9"}},
        .undo = LabelChange{LabelChange::Relabel{.threads = {{.threadID = "t1", .add = {"Label_1"}}}}},
        .group = "G-1",
        .labelName = "Trips",
        .labelIDs = {"Label_1", "Label_2"},
        .threadIDs = std::vector<std::string>{"t1"},
        .resolved = std::vector<ThreadLabelChange>{{.threadID = "t1", .add = {"Label_2"}, .remove = {"Label_1"}}},
        .done = 1,
        .failure = ActionFailureReason::unsubscribeFailed,
    };
}

// The forward and inverse patches keep their defaults. Being required, they still appear in the
// JSON with empty containers, while the five unset optionals leave no key at all.
LabelActionPayload minimalDelete() {
    return LabelActionPayload{
        .kind = LabelActionKind::delete_,
        .change = {LabelChange::Delete{.labelID = "Label_3"}},
        .group = "G-2",
        .labelName = "Old",
        .labelIDs = {"Label_3"},
    };
}

// Names is a map and encodes as an object, unlike the lists beside it. The keys are in sorted
// order because this text is spliced into an exact comparison.
constexpr std::string_view kEmptyPatch =
    R"({"inbox":[],"messages":[],"names":{},"removeLabelIDs":[],"restoreLabels":[],"rules":[],"threads":[]})";

nlohmann::json labelActionPayloadParsed(std::string_view text) { return nlohmann::json::parse(text); }

TEST(LabelActionPayload, StoresItsExactFormAndReadsItBack) {
    // Key names and order are part of the expected text, since rows already stored must stay
    // readable when the encoder changes. A restored label's account key is account_id, unlike the
    // camel-case keys around it.
    const struct {
        const char* name;
        LabelActionPayload payload;
        std::string json;
    } cases[] = {
        {"every member present", fullMerge(),
         R"({"change":{"merge":{"from":"Label_1","into":"Label_2"}},"done":1,"failure":"unsubscribeFailed",)"
         R"("forward":{"inbox":[{"labelID":"Label_1"},{"labelID":"Label_2","stack":"fyi"}],)"
         R"("messages":[{"add":["Label_2"],"messageID":"m1","remove":["Label_1"]}],"names":{"Label_2":"Travel"},)"
         R"("removeLabelIDs":["Label_1"],"restoreLabels":[{"account_id":"a1","id":"Label_1","name":"Trips",)"
         R"("role":"space","type":"user"}],"rules":[{"add":"Travel","remove":"Trips","spaceID":"s1"},)"
         R"({"spaceID":"s2"}],"threads":[{"add":["Label_2"],"remove":["Label_1"],"threadID":"t1"}]},"group":"G-1",)"
         R"("inverse":{"inbox":[],"messages":[],"names":{},"removeLabelIDs":["Label_9"],"restoreLabels":[],)"
         R"("rules":[],"threads":[]},"kind":"merge","labelIDs":["Label_1","Label_2"],"labelName":"Trips",)"
         R"("resolved":[{"add":["Label_2"],"remove":["Label_1"],"threadID":"t1"}],"threadIDs":["t1"],)"
         R"("undo":{"relabel":{"threads":[{"add":["Label_1"],"remove":[],"threadID":"t1"}]}}})"},
        {"optional members left out", minimalDelete(),
         std::string(R"({"change":{"delete":{"labelID":"Label_3"}},"forward":)") + std::string(kEmptyPatch) +
             R"(,"group":"G-2","inverse":)" + std::string(kEmptyPatch) +
             R"(,"kind":"delete","labelIDs":["Label_3"],"labelName":"Old"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each direction is checked against the literal, so matching mistakes in encoder and
        // decoder cannot cancel out.
        EXPECT_EQ(encodeLabelActionPayloadColumn(c.payload), c.json);
        EXPECT_EQ(decodeLabelActionPayloadColumn(c.json), c.payload);
    }
}

// The text lists its keys in reverse order, at the top level and inside both patches, with an
// unknown key among them. Decoding that relied on position or refused extra keys would fail here.
TEST(LabelActionPayload, RewritesTextReadInAnyKeyOrderSorted) {
    const std::string text =
        R"({"labelName":"Old","labelIDs":["Label_3"],"kind":"delete","inverse":{"threads":[],"rules":[],)"
        R"("restoreLabels":[],"removeLabelIDs":[],"names":{},"messages":[],"inbox":[]},"group":"G-2",)"
        R"("forward":{"threads":[],"rules":[],"restoreLabels":[],"removeLabelIDs":[],"names":{},"messages":[],)"
        R"("inbox":[]},"extra":true,"change":{"delete":{"labelID":"Label_3"}}})";
    const auto decoded = decodeLabelActionPayloadColumn(text);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, minimalDelete());
    EXPECT_FALSE(decoded->undo || decoded->threadIDs || decoded->resolved || decoded->done || decoded->failure);
    EXPECT_EQ(encodeLabelActionPayloadColumn(*decoded), encodeLabelActionPayloadColumn(minimalDelete()));
}

// One bad member fails the whole payload, however deep it sits; no partly filled value comes back.
TEST(LabelActionPayload, IsUndecodableWithoutARequiredMemberOrWithAnUnknownText) {
    const std::string full = encodeLabelActionPayloadColumn(fullMerge());
    // The full text is parsed anew on every call, so edits do not add up from case to case.
    const auto changed = [&full](auto edit) {
        nlohmann::json json = labelActionPayloadParsed(full);
        edit(json);
        return json.dump();
    };
    std::vector<std::pair<std::string, std::string>> cases;
    // Only required members are listed, because a payload without done or undo still decodes.
    for (const char* key : {"kind", "change", "forward", "inverse", "group", "labelName", "labelIDs"}) {
        cases.emplace_back(std::string("payload without ") + key, changed([key](nlohmann::json& j) { j.erase(key); }));
    }
    for (const char* key : {"restoreLabels", "names", "threads", "messages", "inbox", "rules", "removeLabelIDs"}) {
        cases.emplace_back(std::string("patch without ") + key,
                           changed([key](nlohmann::json& j) { j["forward"].erase(key); }));
    }
    cases.emplace_back("message change without its ID",
                       changed([](nlohmann::json& j) { j["forward"]["messages"][0].erase("messageID"); }));
    cases.emplace_back("inbox choice without its label",
                       changed([](nlohmann::json& j) { j["forward"]["inbox"][1].erase("labelID"); }));
    cases.emplace_back("rule change without its space",
                       changed([](nlohmann::json& j) { j["forward"]["rules"][0].erase("spaceID"); }));
    cases.emplace_back("an unknown stack", changed([](nlohmann::json& j) { j["forward"]["inbox"][1]["stack"] = "later"; }));
    cases.emplace_back("an unknown failure", changed([](nlohmann::json& j) { j["failure"] = "timedOut"; }));
    // Relabel is a case a change may take, as in the undo of fullMerge(), but not a kind an action
    // may have.
    cases.emplace_back("the kind relabel", changed([](nlohmann::json& j) { j["kind"] = "relabel"; }));
    // The undo already holds a relabel key, so this makes an object with two cases and no way to
    // choose between them.
    cases.emplace_back("an undo with two cases",
                       changed([](nlohmann::json& j) { j["undo"]["delete"] = {{"labelID", "Label_1"}}; }));
    // A fraction has to fail rather than be cut to 1, which would pass for a valid count.
    cases.emplace_back("a count that is not an integer", changed([](nlohmann::json& j) { j["done"] = 1.5; }));
    cases.emplace_back("names that are not texts", changed([](nlohmann::json& j) { j["forward"]["names"]["L"] = 1; }));
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(decodeLabelActionPayloadColumn(text), std::nullopt);
    }
}

TEST(LabelActionPayload, ReadsNullOptionalsAsAbsent) {
    nlohmann::json json = labelActionPayloadParsed(encodeLabelActionPayloadColumn(fullMerge()));
    json["forward"]["inbox"][1]["stack"] = nullptr;
    json["forward"]["rules"][0]["add"] = nullptr;
    for (const char* key : {"undo", "threadIDs", "resolved", "done", "failure"}) json[key] = nullptr;
    const auto decoded = decodeLabelActionPayloadColumn(json.dump());
    ASSERT_TRUE(decoded.has_value());
    // This entry held the stack fyi before the null replaced it, so the comparison shows that the
    // field was cleared and the entry kept.
    EXPECT_EQ(decoded->forward.inbox[1], (InboxChoice{.labelID = "Label_2"}));
    EXPECT_EQ(decoded->forward.rules[0], (RuleChange{.spaceID = "s1", .remove = "Trips"}));
    EXPECT_FALSE(decoded->undo || decoded->threadIDs || decoded->resolved || decoded->done || decoded->failure);
}

// The bytes differ: one spelling holds the accented letter as the single code point U+00E9, the
// other as a plain e followed by the combining accent U+0301. They count as the same name in the
// label name, the patch names and the rule changes.
TEST(LabelActionPayload, EquatesCanonicallyEquivalentNames) {
    const std::string composed = "Caf\xC3\xA9", decomposed = "Cafe\xCC\x81";
    LabelActionPayload first = fullMerge(), second = fullMerge();
    first.labelName = composed;
    second.labelName = decomposed;
    first.forward.names = {{"Label_2", composed}};
    second.forward.names = {{"Label_2", decomposed}};
    first.forward.rules[0].add = composed;
    second.forward.rules[0].add = decomposed;
    EXPECT_EQ(first, second);
    // Equal payloads must hash equally, or an unordered set could keep both spellings.
    EXPECT_EQ(std::hash<LabelActionPayload>{}(first), std::hash<LabelActionPayload>{}(second));

    // Each member counts, the absent ones too.
    std::vector<LabelActionPayload> others(7, fullMerge());
    // Each variant departs from fullMerge() in one member, so none may collapse into another in
    // the set.
    others[0].kind = LabelActionKind::rename;
    others[1].done = 2;
    others[2].done = std::nullopt;
    others[3].failure = ActionFailureReason::refused;
    others[4].forward.inbox[1].stack = Stack::low;
    others[5].inverse.names = {{"Label_1", "trips"}};
    others[6].undo = std::nullopt;
    std::unordered_set<LabelActionPayload> set(others.begin(), others.end());
    set.insert(first);
    set.insert(second);
    // Seven variants, plus one entry shared by the equal first and second, make eight.
    EXPECT_EQ(set.size(), 8u);
}

TEST(PendingAction, GivesTheLabelPayloadOfLabelRowsOnly) {
    const std::string text = encodeLabelActionPayloadColumn(fullMerge());
    const PendingAction label{.id = "p1", .accountID = "a1", .kind = ActionKind::label, .payload = text};
    EXPECT_EQ(labelPayload(label), fullMerge());

    // The archive row keeps a payload that would decode, so only its kind can make the result
    // absent.
    PendingAction archive = label;
    archive.kind = ActionKind::archive;
    PendingAction withoutPayload = label;
    withoutPayload.payload = std::nullopt;
    PendingAction unreadable = label;
    // This is valid JSON with a known kind, but the other required members are missing.
    unreadable.payload = R"({"kind":"merge"})";
    for (const PendingAction& row : {archive, withoutPayload, unreadable}) {
        SCOPED_TRACE(row.payload.value_or("no payload") + " in a row of kind " + std::string(rawValue(row.kind)));
        EXPECT_EQ(labelPayload(row), std::nullopt);
    }
}

TEST(LabelReceipt, ComparesAndHashesOverEveryField) {
    const LabelReceipt receipt{
        .id = "G-1",
        .kind = LabelActionKind::merge,
        .accountID = "a1",
        .labelID = "Label_1",
        .title = "Merged Trips into Travel",
        .entries = {{.actionID = "p1", .accountID = "a1", .inverse = fullMerge().inverse, .undo = fullMerge().undo}},
        .undoableUntil = Timestamp{10'000},
    };
    // Each copy differs in one place, as small as one millisecond in the deadline or the case of
    // one letter in the title.
    std::vector<LabelReceipt> others(4, receipt);
    others[0].undoableUntil = Timestamp{10'001};
    others[1].entries[0].undo = std::nullopt;
    others[2].entries.push_back(receipt.entries[0]);
    others[3].title = "Merged trips into Travel";
    std::unordered_set<LabelReceipt> set(others.begin(), others.end());
    set.insert(receipt);
    set.insert(receipt);
    EXPECT_EQ(set.size(), 5u);
    EXPECT_EQ(set.count(receipt), 1u);
}

}  // namespace
}  // namespace velmo
