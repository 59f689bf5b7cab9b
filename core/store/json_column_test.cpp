#include "core/store/json_column.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/actions/action_payload.hpp"
#include "core/actions/label_action_payload.hpp"
#include "core/sending/send_payload.hpp"
#include "core/store/store.hpp"
#include "platform/url/url.hpp"
#include "core/todos/todo_sync_record.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/log/log_line.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/recording_log_sink.hpp"

namespace velmo {
namespace {

const MailAddress kJsonColumnBob{.name = "Bob", .email = "bob@example.com"};
const MailAddress kJsonColumnAnn{.name = std::nullopt, .email = "ann@example.com"};

ActionPayload archivePayload() {
    return ActionPayload{
        .action = {MailAction::Archive{}},
        .forward = ThreadPatch{.inInbox = false},
        .inverse = ThreadPatch{.inInbox = true},
        .undo = MailAction{MailAction::MoveToInbox{}},
        .group = "g1",
    };
}

LabelActionPayload renamePayload() {
    return LabelActionPayload{
        .kind = LabelActionKind::rename,
        .change = {LabelChange::Rename{.labelID = "Label_1", .name = "Trips"}},
        .forward = LabelPatch{},
        .inverse = LabelPatch{.restoreLabels = {{.accountID = "a1", .id = "Label_1", .name = "Travel",
                                                 .type = LabelType::user},
                                                {.accountID = "a1", .id = "Label_2", .name = "Focus",
                                                 .type = LabelType::user, .role = LabelRole::space}}},
        .group = "g2",
        .labelName = "Travel",
        .labelIDs = {"Label_1"},
        .done = 0,
    };
}

SendPayload columnSendPayload() {
    OutgoingMail mail;
    mail.messageID = "<s1@velmo>";
    mail.date = std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(1000));
    mail.from = kJsonColumnAnn;
    mail.to = {kJsonColumnBob};
    mail.subject = "Hi";
    mail.text = "Hello";
    return SendPayload{.mail = mail,
                       .draft = Draft{.id = "d1", .accountID = "a1", .subject = "Hi", .updatedAt = Timestamp{900}},
                       .scheduledFor = Timestamp{5000},
                       .notified = true};
}

TEST(JSONColumn, WritesCompactTextWithKeysAscending) {
    const struct {
        const char* name;
        std::string encoded;
        std::string_view expected;
    } cases[] = {
        {"empty list", encodeStringListColumn({}), "[]"},
        {"label ids", encodeStringListColumn({"INBOX", "UNREAD"}), R"(["INBOX","UNREAD"])"},
        {"empty address list", encodeAddressListColumn({}), "[]"},
        {"addresses with and without a name", encodeAddressListColumn({kJsonColumnBob, kJsonColumnAnn}),
         R"([{"email":"bob@example.com","name":"Bob"},{"email":"ann@example.com"}])"},
        {"address without a name", encodeAddressColumn(kJsonColumnAnn), R"({"email":"ann@example.com"})"},
        {"empty map", encodeHeadersColumn({}), "{}"},
        {"headers", encodeHeadersColumn({{"Subject", "Hi"}, {"From", "Bob <bob@example.com>"}, {"List-Id", "x"}}),
         R"({"From":"Bob <bob@example.com>","List-Id":"x","Subject":"Hi"})"},
        {"single text", encodeJSONString("Label_1"), R"("Label_1")"},
        {"text needing escapes", encodeJSONString("a\"b\\c\x01\xC3\xA9/"), "\"a\\\"b\\\\c\\u0001\xC3\xA9/\""},
        {"text with invalid UTF-8", encodeJSONString("a\xFF"), "\"a\xEF\xBF\xBD\""},
        {"thread action payload", encodeActionPayloadColumn(archivePayload()),
         R"({"action":{"archive":{}},"forward":{"addLabelIDs":[],"inInbox":false,"removeLabelIDs":[]},)"
         R"("group":"g1","inverse":{"addLabelIDs":[],"inInbox":true,"removeLabelIDs":[]},"undo":{"moveToInbox":{}}})"},
        {"label action payload with labels to restore", encodeLabelActionPayloadColumn(renamePayload()),
         R"({"change":{"rename":{"labelID":"Label_1","name":"Trips"}},"done":0,"forward":{"inbox":[],"messages":[],)"
         R"("names":{},"removeLabelIDs":[],"restoreLabels":[],"rules":[],"threads":[]},"group":"g2","inverse":{)"
         R"("inbox":[],"messages":[],"names":{},"removeLabelIDs":[],"restoreLabels":[{"account_id":"a1",)"
         R"("id":"Label_1","name":"Travel","type":"user"},{"account_id":"a1","id":"Label_2","name":"Focus",)"
         R"("role":"space","type":"user"}],"rules":[],"threads":[]},"kind":"rename",)"
         R"("labelIDs":["Label_1"],"labelName":"Travel"})"},
        {"send payload with its embedded draft", encodeSendPayloadColumn(columnSendPayload()),
         R"({"draft":{"account_id":"a1","attachments":[],"bcc_addrs":[],"cc_addrs":[],"id":"d1","kind":"new",)"
         R"("read_receipt":false,"subject":"Hi","to_addrs":[],"updated_at":900},)"
         R"("mail":{"attachments":[],"bcc":[],"cc":[],"date":1000,"from":{"email":"ann@example.com"},)"
         R"("messageID":"<s1@velmo>","references":[],"subject":"Hi","text":"Hello",)"
         R"("to":[{"email":"bob@example.com","name":"Bob"}]},"notified":true,"scheduledFor":5000})"},
        {"to-do", encodeTodoSyncRecordColumn({.id = "todo-1", .title = "Call Bob", .dueMinute = 540, .createdAt = 1,
                                              .updatedAt = 2, .sortKey = 1.5}),
         R"({"createdAt":1,"dueMinute":540,"id":"todo-1","sortKey":1.5,"title":"Call Bob","updatedAt":2})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.encoded, c.expected);
    }
}

TEST(JSONColumn, WritesASingleTextExactlyAsItsElementInAList) {
    for (const std::string text : {"Label_1", "quote\"back\\slash", "tab\there", "\xE2\x9C\x93 done", "a\xFF"}) {
        SCOPED_TRACE(text);
        const std::string list = encodeStringListColumn({text});
        EXPECT_EQ(list, "[" + encodeJSONString(text) + "]");
    }
}

TEST(JSONColumn, DecodesOnlyTextOfItsType) {
    EXPECT_EQ(decodeAddressListColumn(std::nullopt), std::nullopt);
    EXPECT_EQ(decodeAddressListColumn("[]"), std::vector<MailAddress>{});
    EXPECT_EQ(decodeAddressListColumn(R"([{"email":"bob@example.com","name":"Bob"},{"email":"ann@example.com","name":null}])"),
              (std::vector<MailAddress>{kJsonColumnBob, kJsonColumnAnn}));
    EXPECT_EQ(decodeAddressListColumn(R"({"email":"ann@example.com"})"), std::nullopt);
    EXPECT_EQ(decodeAddressColumn(R"({"email":"ann@example.com"})"), kJsonColumnAnn);
    EXPECT_EQ(decodeStringListColumn(R"(["INBOX","UNREAD"])"), (std::vector<std::string>{"INBOX", "UNREAD"}));
    EXPECT_EQ(decodeStringListColumn(R"(["INBOX",7])"), std::nullopt);
    EXPECT_EQ(decodeHeadersColumn("{}"), (std::map<std::string, std::string>{}));
    EXPECT_EQ(decodeHeadersColumn(R"({"Subject":1})"), std::nullopt);

    // "null", the empty text and text that is not JSON read as absent with every decoder.
    for (const std::string text : {"null", "", "[", "nonsense"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(decodeSendPayloadColumn(text), std::nullopt);
        EXPECT_EQ(decodeActionPayloadColumn(text), std::nullopt);
        EXPECT_EQ(decodeLabelActionPayloadColumn(text), std::nullopt);
        EXPECT_EQ(decodeAddressListColumn(text), std::nullopt);
        EXPECT_EQ(decodeStringListColumn(text), std::nullopt);
        EXPECT_EQ(decodeAddressColumn(text), std::nullopt);
        EXPECT_EQ(decodeHeadersColumn(text), std::nullopt);
    }
}

TEST(JSONColumn, ReadsPayloadsBackWhole) {
    ActionPayload unsubscribe = archivePayload();
    unsubscribe.labelIDs = std::vector<std::string>{"INBOX"};
    unsubscribe.snoozeLabelID = "Label_9";
    unsubscribe.inboxLabelIDs = std::vector<std::string>{};
    unsubscribe.unsubscribe = UnsubscribeMethod{UnsubscribeMethod::OneClick{.url = *Url::parse("https://example.com/u")}};
    unsubscribe.sender = "ann@example.com";
    unsubscribe.requestSent = false;
    unsubscribe.failure = ActionFailureReason::refused;
    for (const ActionPayload& payload : {archivePayload(), unsubscribe}) {
        EXPECT_EQ(decodeActionPayloadColumn(encodeActionPayloadColumn(payload)), payload);
    }

    LabelActionPayload merge = renamePayload();
    merge.undo = LabelChange{LabelChange::Relabel{}};
    merge.threadIDs = std::vector<std::string>{"t1", "t2"};
    merge.resolved = std::vector<ThreadLabelChange>{};
    merge.failure = ActionFailureReason::unreachable;
    for (const LabelActionPayload& payload : {renamePayload(), merge}) {
        EXPECT_EQ(decodeLabelActionPayloadColumn(encodeLabelActionPayloadColumn(payload)), payload);
    }

    SendPayload sent = columnSendPayload();
    sent.draft = Draft{.id = "d2", .accountID = "a1", .threadID = "t1", .inReplyTo = "<m1@x>", .to = {kJsonColumnBob},
                       .cc = {kJsonColumnAnn}, .bcc = {kJsonColumnAnn}, .subject = "Re: Hi", .bodyText = "Sure", .attachments = {"a.pdf"},
                       .updatedAt = Timestamp{1}, .kind = DraftKind::reply, .sendAt = Timestamp{2},
                       .followUpAt = Timestamp{3}, .fromEmail = "ann@work.example.com", .requestsReadReceipt = true};
    sent.failure = SendFailureReason::attachmentMissing;
    sent.sentAt = Timestamp{-1};
    sent.readReceiptFor = "<m0@x>";
    sent.adopted = true;
    for (const SendPayload& payload : {columnSendPayload(), sent}) {
        EXPECT_EQ(decodeSendPayloadColumn(encodeSendPayloadColumn(payload)), payload);
    }
}

TEST(JSONColumn, RefusesPayloadsThatLackARequiredMember) {
    const auto without = [](std::string text, const std::string& key) {
        nlohmann::json json = nlohmann::json::parse(text);
        json.erase(key);
        return json.dump();
    };
    for (const char* key : {"action", "forward", "inverse", "group"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(decodeActionPayloadColumn(without(encodeActionPayloadColumn(archivePayload()), key)), std::nullopt);
    }
    for (const char* key : {"kind", "change", "forward", "inverse", "group", "labelName", "labelIDs"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(decodeLabelActionPayloadColumn(without(encodeLabelActionPayloadColumn(renamePayload()), key)),
                  std::nullopt);
    }
    // A label to restore needs its four members; the role may be missing.
    nlohmann::json label = nlohmann::json::parse(encodeLabelActionPayloadColumn(renamePayload()));
    label["inverse"]["restoreLabels"][0].erase("type");
    EXPECT_EQ(decodeLabelActionPayloadColumn(label.dump()), std::nullopt);

    for (const char* key : {"id", "account_id", "updated_at"}) {
        SCOPED_TRACE(key);
        nlohmann::json json = nlohmann::json::parse(encodeSendPayloadColumn(columnSendPayload()));
        json["draft"].erase(key);
        EXPECT_EQ(decodeSendPayloadColumn(json.dump()), std::nullopt);
    }
}

TEST(JSONColumn, RefusesPayloadsNestedDeeperThanAnyStoredForm) {
    // The member's value is put into the text as written: building it as a JSON value first
    // would recurse once per level.
    const auto withMember = [](const std::string& encoded, const std::string& key, const std::string& value) {
        nlohmann::json json = nlohmann::json::parse(encoded);
        json[key] = "placeholder";
        std::string text = json.dump();
        const std::string placeholder = "\"placeholder\"";
        return text.replace(text.find(placeholder), placeholder.size(), value);
    };
    const auto arrays = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    const struct {
        const char* name;
        std::string value;
        bool decodes;
    } cases[] = {
        {"the deepest member kept", arrays(127), true},
        {"one level deeper", arrays(128), false},
        {"a million levels", arrays(1'000'000), false},
        {"brackets inside a text do not nest", "\"" + std::string(100'000, '[') + "\\\"{\"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No payload keeps a member as raw JSON, but a key they ignore is still parsed.
        EXPECT_EQ(decodeActionPayloadColumn(withMember(encodeActionPayloadColumn(archivePayload()), "note", c.value))
                      .has_value(),
                  c.decodes);
        EXPECT_EQ(decodeLabelActionPayloadColumn(
                      withMember(encodeLabelActionPayloadColumn(renamePayload()), "note", c.value))
                      .has_value(),
                  c.decodes);
        EXPECT_EQ(decodeSendPayloadColumn(withMember(encodeSendPayloadColumn(columnSendPayload()), "note", c.value))
                      .has_value(),
                  c.decodes);
    }
}

TEST(JSONColumn, ReadsAnEmbeddedDraftLeniently) {
    nlohmann::json json = nlohmann::json::parse(encodeSendPayloadColumn(columnSendPayload()));
    json["draft"] = nlohmann::json::parse(R"({"id":"d1","account_id":"a1","updated_at":900,"subject":"Hi",
                                              "bcc_addrs":null,"send_at":null})");
    const auto decoded = decodeSendPayloadColumn(json.dump());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->draft, (Draft{.id = "d1", .accountID = "a1", .subject = "Hi", .updatedAt = Timestamp{900}}));
    EXPECT_EQ(decoded->draft.kind, DraftKind::new_);
    EXPECT_FALSE(decoded->draft.requestsReadReceipt);

    // Present members that do not convert still fail the whole payload.
    for (const char* member : {R"("kind":"draft")", R"("read_receipt":0)", R"("to_addrs":{"email":"a@x"})",
                               R"("attachments":[1])", R"("updated_at":"900")"}) {
        SCOPED_TRACE(member);
        json["draft"] = nlohmann::json::parse(std::string(R"({"id":"d1","account_id":"a1","updated_at":900,)") + member + "}");
        EXPECT_EQ(decodeSendPayloadColumn(json.dump()), std::nullopt);
    }
}

TEST(JSONColumn, LogsAToDoWhoseSortKeyHasNoJSONForm) {
    RecordingLogSink sink;
    ScopedLogSink scope(sink);
    EXPECT_NE(encodeTodoSyncRecordColumn({.id = "todo-ok", .sortKey = 2.0}), "null");
    EXPECT_TRUE(sink.lines().empty());

    for (const double key : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(key);
        sink.clear();
        EXPECT_EQ(encodeTodoSyncRecordColumn({.id = "todo-7f3a", .sortKey = key}), "null");
        const auto lines = sink.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLevel::error);
        EXPECT_NE(lines[0].message.find("todo-7f3a"), std::string::npos) << lines[0].message;
    }
}

// The search of subsystems that look for one label in a message's list with instr().
TEST(JSONColumn, FindsALabelAsAWholeElementOfAStoredList) {
    Store store = Store::inMemory();
    const auto matches = blockOn(AsyncRuntime::shared().workers(), store.write([](Connection& db) {
        const std::pair<const char*, std::vector<std::string>> messages[] = {
            {"only-longer", {"Label_12"}}, {"exact", {"INBOX", "Label_1"}}, {"prefix-of-it", {"Label_"}}, {"none", {}}};
        for (const auto& [id, labels] : messages) {
            db.execute("INSERT INTO message (account_id, id, thread_id, date, label_ids, body_state) "
                       "VALUES ('a1', :id, 't1', 0, :labels, 'none')",
                       {{":id", id}, {":labels", encodeStringListColumn(labels)}});
        }
        db.execute("INSERT INTO message (account_id, id, thread_id, date, body_state) VALUES ('a1', 'null-list', "
                   "'t1', 0, 'none')");
        return db.fetchAll("SELECT id FROM message WHERE instr(COALESCE(message.label_ids, ''), :label) > 0",
                           {{":label", encodeJSONString("Label_1")}}, [](const Row& row) { return row.text(0); });
    }));
    EXPECT_EQ(matches, std::vector<std::string>{"exact"});
}

}  // namespace
}  // namespace velmo
