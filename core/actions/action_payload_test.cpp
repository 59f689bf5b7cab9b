/*
 * Checks the stored form of action payloads, and the target list and equality of receipts. Three
 * fixtures build an archive, an unsubscribe and a snooze that between them fill every payload
 * field. The tests encode them, compare the result with literal text, damage single keys and
 * decode again. The literals stand for rows already on disk, so a change that breaks them also
 * changes how such rows read.
 */
#include "core/actions/action_payload.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/actions/action_receipt.hpp"
#include "core/store/json_column.hpp"
#include "core/store/pending_action.hpp"

namespace velmo {
namespace {

// An archive of a thread that was in the inbox only through the system inbox label.
ActionPayload actionPayloadArchive() {
    return ActionPayload{
        .action = {MailAction::Archive{}},
        .forward = ThreadPatch{.inInbox = false},
        .inverse = ThreadPatch{.inInbox = true},
        .undo = MailAction{MailAction::MoveToInbox{}},
        .group = "G-1",
    };
}

// Sets every optional field but `undo` and `snoozeLabelID`. The inverse patch puts the thread back
// through `Label_1` alone, which is why it turns `setsInboxLabel` off.
ActionPayload actionPayloadUnsubscribe() {
    return ActionPayload{
        .action = {MailAction::Unsubscribe{}},
        .labelIDs = std::vector<std::string>{"Label_1"},
        .forward = ThreadPatch{.inInbox = false, .removeLabelIDs = {"Label_1"}},
        .inverse = ThreadPatch{.inInbox = true, .addLabelIDs = {"Label_1"}, .setsInboxLabel = false},
        .group = "G-2",
        .inboxLabelIDs = std::vector<std::string>{"Label_1"},
        .unsubscribe = UnsubscribeMethod{UnsubscribeMethod::OneClick{.url = *Url::parse("https://news.example/u?id=7")}},
        .sender = "ann@example.com",
        .requestSent = true,
        .failure = ActionFailureReason::unsubscribeFailed,
    };
}

// The wake time stands both in the action and in the forward patch. The inverse uses `never`,
// which is stored as a value of its own and differs from a patch that has no wake at all.
ActionPayload actionPayloadSnooze() {
    return ActionPayload{
        .action = {MailAction::Snooze{.until = Timestamp{1'700'000'000'000}}},
        .forward = ThreadPatch{.inInbox = false, .addLabelIDs = {"Label_Z"},
                               .wake = ThreadPatch::Wake::at(Timestamp{1'700'000'000'000})},
        .inverse = ThreadPatch{.inInbox = true, .removeLabelIDs = {"Label_Z"}, .wake = ThreadPatch::Wake::never()},
        .undo = MailAction{MailAction::Unsnooze{}},
        .group = "G-3",
        .snoozeLabelID = "Label_Z",
        .unsubscribe = UnsubscribeMethod{UnsubscribeMethod::Mail{.to = "leave@list.example", .subject = "unsubscribe",
                                                                 .body = ""}},
    };
}

// The keys come out in alphabetical order because nlohmann's default object type is a sorted map,
// so the order in which the writer sets them does not show. In the last case the default action is
// stored as an archive, and the patches leave out `inInbox` but keep their empty label lists.
TEST(ActionPayload, StoresItsExactFormAndReadsItBack) {
    const struct {
        const char* name;
        ActionPayload payload;
        std::string text;
    } cases[] = {
        {"archive with only the required keys", actionPayloadArchive(),
         R"({"action":{"archive":{}},"forward":{"addLabelIDs":[],"inInbox":false,"removeLabelIDs":[]},)"
         R"("group":"G-1","inverse":{"addLabelIDs":[],"inInbox":true,"removeLabelIDs":[]},"undo":{"moveToInbox":{}}})"},
        {"unsubscribe with every key it uses", actionPayloadUnsubscribe(),
         R"({"action":{"unsubscribe":{}},"failure":"unsubscribeFailed","forward":{"addLabelIDs":[],"inInbox":false,)"
         R"("removeLabelIDs":["Label_1"]},"group":"G-2","inboxLabelIDs":["Label_1"],"inverse":{"addLabelIDs":)"
         R"(["Label_1"],"inInbox":true,"removeLabelIDs":[],"setsInboxLabel":false},"labelIDs":["Label_1"],)"
         R"("requestSent":true,"sender":"ann@example.com","unsubscribe":{"oneClick":{"_0":"https://news.example/u?id=7"}}})"},
        {"snooze with its wake and label", actionPayloadSnooze(),
         R"({"action":{"snooze":{"until":1700000000000}},"forward":{"addLabelIDs":["Label_Z"],"inInbox":false,)"
         R"("removeLabelIDs":[],"wake":{"at":{"_0":1700000000000}}},"group":"G-3","inverse":{"addLabelIDs":[],)"
         R"("inInbox":true,"removeLabelIDs":["Label_Z"],"wake":{"never":{}}},"snoozeLabelID":"Label_Z",)"
         R"("undo":{"unsnooze":{}},"unsubscribe":{"mail":{"body":"","subject":"unsubscribe","to":"leave@list.example"}}})"},
        {"every optional absent", ActionPayload{.group = "G-4"},
         R"({"action":{"archive":{}},"forward":{"addLabelIDs":[],"removeLabelIDs":[]},"group":"G-4",)"
         R"("inverse":{"addLabelIDs":[],"removeLabelIDs":[]}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both directions are held against the same literal, so a mistake made alike in writer and
        // reader, such as a misspelt key, still fails; a plain round trip would let it pass.
        EXPECT_EQ(encodeActionPayloadColumn(c.payload), c.text);
        EXPECT_EQ(decodeActionPayloadColumn(c.text), c.payload);
    }
}

TEST(ActionPayload, IsUndecodableWithoutARequiredKeyOrWithAValueOutOfForm) {
    const std::string stored = encodeActionPayloadColumn(actionPayloadUnsubscribe());
    // Gives the stored payload with one key changed: a null pointer removes the key, other text is
    // parsed and set as its value. Each call starts again from `stored`, so only that key can be
    // the cause of a failed decode.
    const auto with = [&stored](const std::string& key, const char* value) {
        nlohmann::json json = nlohmann::json::parse(stored);
        if (value) {
            json[key] = nlohmann::json::parse(value);
        } else {
            json.erase(key);
        }
        return json.dump();
    };
    for (const char* key : {"action", "forward", "inverse", "group"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(decodeActionPayloadColumn(with(key, nullptr)), std::nullopt);
    }
    // Each value is valid JSON and wrong only in its form: an unknown name, two cases in one
    // object, no case at all, a patch without one of its lists, text in place of a boolean, a
    // number among strings. The base payload has no `undo`, so that row adds the key and shows
    // that an optional, once present, is checked as strictly as a required field.
    const struct {
        const char* key;
        const char* value;
    } broken[] = {
        {"failure", R"("gaveUp")"},
        {"action", R"({"archive":{},"trash":{}})"},
        {"undo", R"({})"},
        {"forward", R"({"addLabelIDs":[],"removeLabelIDs":[],"wake":{"at":{"_0":1},"never":{}}})"},
        {"inverse", R"({"removeLabelIDs":[]})"},
        {"unsubscribe", R"({"oneClick":{"_0":"not a url"}})"},
        {"requestSent", R"("yes")"},
        {"labelIDs", R"(["INBOX",1])"},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(decodeActionPayloadColumn(with(c.key, c.value)), std::nullopt);
    }
    // Null optionals and keys that are no field read as nothing.
    ActionPayload withoutFailure = actionPayloadUnsubscribe();
    // The fixture has a failure, so the expected payload must lose it to match the null written
    // below.
    withoutFailure.failure = std::nullopt;
    nlohmann::json json = nlohmann::json::parse(stored);
    json["failure"] = nullptr;
    json["note"] = "later";
    EXPECT_EQ(decodeActionPayloadColumn(json.dump()), withoutFailure);
}

TEST(ActionPayload, RewritingOneFieldKeepsTheRestOfTheStoredText) {
    const std::string stored = encodeActionPayloadColumn(actionPayloadSnooze());
    std::optional<ActionPayload> payload = decodeActionPayloadColumn(stored);
    // Stops the test here if decoding failed, since the next lines dereference the optional.
    ASSERT_TRUE(payload);
    payload->requestSent = true;
    std::string expected = stored;
    // In sorted order `requestSent` falls between `inverse` and `snoozeLabelID`, so the expected
    // text is the stored one with this piece put in just before `snoozeLabelID`. All other
    // characters must stay the same.
    expected.insert(expected.find(R"(,"snoozeLabelID")"), R"(,"requestSent":true)");
    EXPECT_EQ(encodeActionPayloadColumn(*payload), expected);
}

TEST(PendingAction, GivesTheThreadPayloadWhenItDecodes) {
    // The row's kind says archive while its payload is an unsubscribe: the payload is read from
    // its column alone and is not matched against the kind.
    const PendingAction row{.id = "p1", .accountID = "a1", .kind = ActionKind::archive, .threadID = "t1",
                            .payload = encodeActionPayloadColumn(actionPayloadUnsubscribe())};
    EXPECT_EQ(actionPayload(row), actionPayloadUnsubscribe());
    // Among these are a JSON null, which is valid JSON but no payload, and an object that has
    // `action` but lacks the other three required keys.
    for (const std::optional<std::string>& text : {std::optional<std::string>{}, std::optional<std::string>{""},
                                                  std::optional<std::string>{"null"},
                                                  std::optional<std::string>{R"({"action":{"archive":{}}})"}}) {
        SCOPED_TRACE(text.value_or("no payload"));
        PendingAction other = row;
        other.payload = text;
        EXPECT_EQ(actionPayload(other), std::nullopt);
    }
}

TEST(ActionReceipt, ListsTheTargetsOfItsEntriesInOrder) {
    // The thread IDs run `t2`, then `t1`, so a list sorted by thread would not match the expected
    // order.
    const ThreadRef first{.accountID = "a1", .threadID = "t2"};
    const ThreadRef second{.accountID = "a2", .threadID = "t1"};
    ActionReceipt receipt{.id = "G-1",
                          .action = {MailAction::Archive{}},
                          .entries = {{.actionID = "p1", .target = first, .inverse = ThreadPatch{.inInbox = true}},
                                      {.actionID = "p2", .target = second, .inverse = ThreadPatch{.inInbox = true},
                                       .undo = MailAction{MailAction::MoveToInbox{}},
                                       .inboxLabelIDs = std::vector<std::string>{"Label_1"}}},
                          .skipped = {{.accountID = "a1", .threadID = "gone"}},
                          .undoableUntil = Timestamp{10'000}};
    EXPECT_EQ(receipt.targets(), (std::vector<ThreadRef>{first, second}));
    // A receipt with nothing but skipped threads has no targets, because only entries count.
    EXPECT_TRUE(ActionReceipt{.skipped = {first}}.targets().empty());

    // Each copy gets one change, at a different depth: inside an entry, inside an entry's patch,
    // in the skipped list and in the deadline. If equality and hash both overlooked one of these
    // fields, that copy would merge with the receipt and the set would come out smaller.
    std::vector<ActionReceipt> others(4, receipt);
    others[0].entries[1].inboxLabelIDs = std::nullopt;
    others[1].entries[0].inverse.setsInboxLabel = false;
    others[2].skipped.clear();
    others[3].undoableUntil = Timestamp{10'001};
    std::unordered_set<ActionReceipt> set(others.begin(), others.end());
    set.insert(receipt);
    // The second insert must find the first, which needs equal receipts to have equal hashes.
    set.insert(receipt);
    // Four changed copies and the receipt, counted once, make 4 + 1 = 5.
    EXPECT_EQ(set.size(), 5u);
}

}  // namespace
}  // namespace velmo
