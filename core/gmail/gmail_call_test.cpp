/*
 * Checks the request values that GmailCalls builds against requests written out by hand, without
 * any network exchange. A builder's typed call is flattened by gmailCallDescribe into one untyped
 * record, so that calls with different response types fit in one table and are compared as a
 * whole. The constants at the top supply each field mask twice, plain for the query items and
 * encoded for the target. The later tests take on what a table row cannot show well: list query
 * rules, the encoding of single bytes, the inline and upload paths around the size threshold,
 * random boundaries, and the text forms of the enums.
 */
#include "core/gmail/gmail_call.hpp"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/gmail/gmail_base64url.hpp"
#include "core/gmail/gmail_wire.hpp"

namespace velmo {
namespace {

using GmailCallMethod = GmailCost::Method;
using Items = std::vector<GmailQueryItem>;
using GmailCallStrings = std::vector<std::string>;

// The masks as Gmail documents them, and the same masks percent-encoded by hand.
const std::string kProfileMask = "emailAddress,messagesTotal,threadsTotal,historyId";
// The encoded twins are literals and are not computed, because a helper that shared the encoder's
// mistake would hide it. In them a comma is %2C, parentheses are %28 and %29, and a slash is %2F.
// A change to a mask has to be made in both constants.
const std::string kProfileMaskEncoded = "emailAddress%2CmessagesTotal%2CthreadsTotal%2ChistoryId";
const std::string kLabelListMask = "labels(id,name,type,messageListVisibility,labelListVisibility)";
const std::string kLabelListMaskEncoded =
    "labels%28id%2Cname%2Ctype%2CmessageListVisibility%2ClabelListVisibility%29";
// Fetching one label asks for its thread count and leaves out the two visibility fields, while
// creating and renaming expect kLabelMask below, so the two masks are not interchangeable.
const std::string kLabelGetMask = "id,name,type,threadsTotal";
const std::string kLabelGetMaskEncoded = "id%2Cname%2Ctype%2CthreadsTotal";
const std::string kLabelMask = "id,name,type,messageListVisibility,labelListVisibility";
const std::string kLabelMaskEncoded = "id%2Cname%2Ctype%2CmessageListVisibility%2ClabelListVisibility";
const std::string kThreadListMask = "threads(id,snippet,historyId),nextPageToken,resultSizeEstimate";
const std::string kThreadListMaskEncoded =
    "threads%28id%2Csnippet%2ChistoryId%29%2CnextPageToken%2CresultSizeEstimate";
// Shared by modify, trash and untrash: the answer brings back each message's labels after the
// change, but no snippets or payloads.
const std::string kThreadChangeMask = "id,historyId,messages(id,threadId,labelIds)";
const std::string kThreadChangeMaskEncoded = "id%2ChistoryId%2Cmessages%28id%2CthreadId%2ClabelIds%29";
const std::string kMessageListMask = "messages(id,threadId),nextPageToken,resultSizeEstimate";
const std::string kMessageListMaskEncoded = "messages%28id%2CthreadId%29%2CnextPageToken%2CresultSizeEstimate";
// The inline send and the multipart upload expect this same mask, since both answer with a
// GmailMessageRef.
const std::string kSentMask = "id,threadId,labelIds";
const std::string kSentMaskEncoded = "id%2CthreadId%2ClabelIds";
const std::string kAttachmentMask = "size,data";
const std::string kAttachmentMaskEncoded = "size%2Cdata";
// A slash selects a field inside another, and parentheses select several. Deleted messages are
// asked for by id and thread only, whereas the other three kinds of change also ask for the
// message's labels.
const std::string kHistoryMask =
    "history(id,messagesAdded/message(id,threadId,labelIds),messagesDeleted/message(id,threadId),"
    "labelsAdded(message(id,threadId,labelIds),labelIds),labelsRemoved(message(id,threadId,labelIds),labelIds)),"
    "nextPageToken,historyId";
const std::string kHistoryMaskEncoded =
    "history%28id%2CmessagesAdded%2Fmessage%28id%2CthreadId%2ClabelIds%29%2CmessagesDeleted%2Fmessage%28id%2C"
    "threadId%29%2ClabelsAdded%28message%28id%2CthreadId%2ClabelIds%29%2ClabelIds%29%2ClabelsRemoved%28message"
    "%28id%2CthreadId%2ClabelIds%29%2ClabelIds%29%29%2CnextPageToken%2ChistoryId";
const std::string kSendAsMask =
    "sendAs(sendAsEmail,displayName,signature,isPrimary,isDefault,replyToAddress,verificationStatus)";
const std::string kSendAsMaskEncoded =
    "sendAs%28sendAsEmail%2CdisplayName%2Csignature%2CisPrimary%2CisDefault%2CreplyToAddress%2C"
    "verificationStatus%29";
// The common stem of the message masks: the metadata, full and raw formats each append one part to
// it, and the thread masks wrap the results in messages(...). A field added here therefore reaches
// seven plain masks, and the encoded stem must gain it too.
const std::string kMessageMinimalMask = "id,threadId,labelIds,snippet,historyId,internalDate,sizeEstimate";
const std::string kMessageMinimalMaskEncoded =
    "id%2CthreadId%2ClabelIds%2Csnippet%2ChistoryId%2CinternalDate%2CsizeEstimate";
// Built at start-up from the constant above. Within one source file such objects are initialised
// in order of definition, so the stem must stay above its users, or they would read a string not
// yet constructed.
const std::string kMessageMetadataMask = kMessageMinimalMask + ",payload(mimeType,headers)";
const std::string kMessageMetadataMaskEncoded = kMessageMinimalMaskEncoded + "%2Cpayload%28mimeType%2Cheaders%29";
const std::string kMessageFullMask = kMessageMinimalMask + ",payload";
const std::string kMessageFullMaskEncoded = kMessageMinimalMaskEncoded + "%2Cpayload";
const std::string kMessageRawMask = kMessageMinimalMask + ",raw";
const std::string kMessageRawMaskEncoded = kMessageMinimalMaskEncoded + "%2Craw";
// A thread mask nests the whole message mask of the same format, so a message inside a thread is
// asked for with the same fields as one fetched alone.
const std::string kThreadMinimalMask = "id,historyId,messages(" + kMessageMinimalMask + ")";
const std::string kThreadMinimalMaskEncoded = "id%2ChistoryId%2Cmessages%28" + kMessageMinimalMaskEncoded + "%29";
const std::string kThreadMetadataMask = "id,historyId,messages(" + kMessageMetadataMask + ")";
const std::string kThreadMetadataMaskEncoded = "id%2ChistoryId%2Cmessages%28" + kMessageMetadataMaskEncoded + "%29";
const std::string kThreadFullMask = "id,historyId,messages(" + kMessageFullMask + ")";
const std::string kThreadFullMaskEncoded = "id%2ChistoryId%2Cmessages%28" + kMessageFullMaskEncoded + "%29";

// Carries no "&" at either end, so the table row adds the separators around it. The header names
// are repeated by hand here, which makes a change to GmailMetadataHeaders::standard show up as a
// differing target.
const char* const kStandardHeaderItemsEncoded =
    "metadataHeaders=From&metadataHeaders=To&metadataHeaders=Cc&metadataHeaders=Subject&metadataHeaders=Date"
    "&metadataHeaders=Message-ID&metadataHeaders=References&metadataHeaders=In-Reply-To"
    "&metadataHeaders=List-Unsubscribe&metadataHeaders=List-Unsubscribe-Post&metadataHeaders=Reply-To"
    "&metadataHeaders=Delivered-To&metadataHeaders=List-Id&metadataHeaders=Precedence"
    "&metadataHeaders=Disposition-Notification-To&metadataHeaders=Authentication-Results";

// Read from the live list, one item per name in list order, because repeated query parameters are
// how several header names are sent. The target in the same row uses the handwritten text instead,
// so the two checks do not lean on one source.
Items standardHeaderItems() {
    Items items;
    for (const auto& name : GmailMetadataHeaders::standard) items.push_back({"metadataHeaders", name});
    return items;
}

// The first list is taken by value and extended, so the caller's list stays as it was and calls
// can be nested: format, then header names, then fields.
Items concat(Items first, const Items& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Everything a call says, whatever its response type, so that one table holds every builder.
struct Described {
    // The text that goes on the wire, such as "DELETE", and not the enumerator, so the RawNames
    // table is checked along with the builder.
    std::string method;
    std::string path;
    // Values before encoding, in sending order. The order matters because vectors compare item by
    // item: the same parameters in another order fail.
    Items query;
    std::string target;
    // Compared as exact text, so the order of JSON keys counts; the expected objects have their
    // keys in alphabetical order. An absent body differs from an empty one: trash and untrash are
    // POST calls expected to have none. The raw field is unpadded base64url: "a" gives "YQ", and
    // the bytes FB FF give "-_8".
    std::optional<std::string> body;
    // Set in the upload rows alone, where the boundary has to be announced. The other calls with a
    // body leave it absent, which stands for JSON.
    std::optional<std::string> contentType;
    // Includes the full flag as well as the method. It is expected to be true for the full format
    // of a thread and for the full and raw formats of a message, and false for minimal and
    // metadata.
    GmailCost cost;
    // False for createLabel, send and sendUpload, where repeating a request whose outcome is
    // unknown could make a second label or send the mail twice. The remaining rows expect true,
    // the modifying calls among them, since applying the same change again leaves the same state.
    bool isIdempotent;
    bool isHistoryList;
    // The name of the response record. The type itself is lost once the call is flattened, and the
    // name keeps a builder with the wrong response type from passing.
    std::string response;
    bool operator==(const Described&) const = default;
};

// Lets the test library print a readable line when two records differ. The path and query are not
// printed by themselves, because the target already contains both.
std::ostream& operator<<(std::ostream& out, const Described& d) {
    out << d.method << " " << d.target << " body=" << d.body.value_or("(none)")
        << " type=" << d.contentType.value_or("(none)") << " cost=" << static_cast<int>(d.cost.method())
        << (d.cost.full() ? " full" : "") << " idempotent=" << d.isIdempotent << " history=" << d.isHistoryList
        << " response=" << d.response;
    return out;
}

template <class Response>
Described gmailCallDescribe(const GmailCall<Response>& call) {
    // Filled by position, so the order here must follow the fields of Described. Several
    // neighbours share a type, such as the two optional strings and the two flags, and swapping
    // those would still compile. The target is computed here, so each row also exercises the
    // encoding and joining of its query.
    return {std::string(rawValue(call.method)), call.path, call.query, call.target(), call.body, call.contentType,
            call.cost, call.isIdempotent, call.isHistoryList, std::string(gmailRecordName<Response>())};
}

TEST(GmailCall, EveryBuilderDescribesItsRequest) {
    // The prefix of the expected paths. The upload rows put "/upload" in front of it, as the
    // multipart send lives under a separate root.
    const std::string user = "/gmail/v1/users/me";
    const struct {
        const char* name;
        // The builders run while the table is being set up, before the loop starts, so a crash in
        // one of them appears without a case name.
        Described actual;
        // Identifiers are already encoded in the path, while query values are still plain. For
        // example the thread id "t/1 2" is expected as "t%2F1%202": left as it is, its slash would
        // split the path into another segment.
        Described expected;
    } cases[] = {
        {"profile", gmailCallDescribe(GmailCalls::profile()),
         {"GET", user + "/profile", {{"fields", kProfileMask}}, user + "/profile?fields=" + kProfileMaskEncoded,
          std::nullopt, std::nullopt, GmailCost(GmailCallMethod::getProfile), true, false, "GmailProfile"}},
        {"labels", gmailCallDescribe(GmailCalls::labels()),
         {"GET", user + "/labels", {{"fields", kLabelListMask}}, user + "/labels?fields=" + kLabelListMaskEncoded,
          std::nullopt, std::nullopt, GmailCost(GmailCallMethod::labelsList), true, false, "GmailLabelList"}},
        {"label", gmailCallDescribe(GmailCalls::label("Label_7")),
         {"GET", user + "/labels/Label_7", {{"fields", kLabelGetMask}},
          user + "/labels/Label_7?fields=" + kLabelGetMaskEncoded, std::nullopt, std::nullopt,
          GmailCost(GmailCallMethod::labelsGet), true, false, "GmailLabel"}},
        {"createLabel", gmailCallDescribe(GmailCalls::createLabel("Receipts \"2024\"")),
         {"POST", user + "/labels", {{"fields", kLabelMask}}, user + "/labels?fields=" + kLabelMaskEncoded,
          R"({"labelListVisibility":"labelShow","messageListVisibility":"show","name":"Receipts \"2024\""})",
          std::nullopt, GmailCost(GmailCallMethod::labelsCreate), false, false, "GmailLabel"}},
        {"renameLabel", gmailCallDescribe(GmailCalls::renameLabel("Label é", "Bills & Receipts")),
         {"PATCH", user + "/labels/Label%20%C3%A9", {{"fields", kLabelMask}},
          user + "/labels/Label%20%C3%A9?fields=" + kLabelMaskEncoded, R"({"name":"Bills & Receipts"})", std::nullopt,
          GmailCost(GmailCallMethod::labelsPatch), true, false, "GmailLabel"}},
        {"deleteLabel", gmailCallDescribe(GmailCalls::deleteLabel("Label_7")),
         {"DELETE", user + "/labels/Label_7", {}, user + "/labels/Label_7", std::nullopt, std::nullopt,
          GmailCost(GmailCallMethod::labelsDelete), true, false, "GmailEmpty"}},
        {"threads with every parameter",
         gmailCallDescribe(GmailCalls::threads({{"INBOX", "UNREAD"}, "from:bo has:attachment", 50, "tok1", true})),
         {"GET", user + "/threads",
          {{"labelIds", "INBOX"}, {"labelIds", "UNREAD"}, {"q", "from:bo has:attachment"}, {"maxResults", "50"},
           {"pageToken", "tok1"}, {"includeSpamTrash", "true"}, {"fields", kThreadListMask}},
          user + "/threads?labelIds=INBOX&labelIds=UNREAD&q=from%3Abo%20has%3Aattachment&maxResults=50"
                 "&pageToken=tok1&includeSpamTrash=true&fields=" + kThreadListMaskEncoded,
          std::nullopt, std::nullopt, GmailCost(GmailCallMethod::threadsList), true, false, "GmailThreadPage"}},
        {"threads with nothing", gmailCallDescribe(GmailCalls::threads({})),
         {"GET", user + "/threads", {{"fields", kThreadListMask}}, user + "/threads?fields=" + kThreadListMaskEncoded,
          std::nullopt, std::nullopt, GmailCost(GmailCallMethod::threadsList), true, false, "GmailThreadPage"}},
        {"thread in metadata format", gmailCallDescribe(GmailCalls::thread("t/1 2", GmailThreadFormat::metadata,
                                                                  GmailMetadataHeaders::standard)),
         {"GET", user + "/threads/t%2F1%202",
          concat(concat({{"format", "metadata"}}, standardHeaderItems()), {{"fields", kThreadMetadataMask}}),
          user + "/threads/t%2F1%202?format=metadata&" + kStandardHeaderItemsEncoded +
              "&fields=" + kThreadMetadataMaskEncoded,
          std::nullopt, std::nullopt, GmailCost(GmailCallMethod::threadsGet, false), true, false, "GmailThread"}},
        {"thread in minimal format sends no header names",
         gmailCallDescribe(GmailCalls::thread("t1", GmailThreadFormat::minimal, GmailMetadataHeaders::standard)),
         {"GET", user + "/threads/t1", {{"format", "minimal"}, {"fields", kThreadMinimalMask}},
          user + "/threads/t1?format=minimal&fields=" + kThreadMinimalMaskEncoded, std::nullopt, std::nullopt,
          GmailCost(GmailCallMethod::threadsGet, false), true, false, "GmailThread"}},
        {"thread in full format", gmailCallDescribe(GmailCalls::thread("t1", GmailThreadFormat::full, {"From"})),
         {"GET", user + "/threads/t1", {{"format", "full"}, {"fields", kThreadFullMask}},
          user + "/threads/t1?format=full&fields=" + kThreadFullMaskEncoded, std::nullopt, std::nullopt,
          GmailCost(GmailCallMethod::threadsGet, true), true, false, "GmailThread"}},
        {"modifyThread with nothing to add", gmailCallDescribe(GmailCalls::modifyThread("t1", {}, {"UNREAD", "INBOX"})),
         {"POST", user + "/threads/t1/modify", {{"fields", kThreadChangeMask}},
          user + "/threads/t1/modify?fields=" + kThreadChangeMaskEncoded,
          R"({"addLabelIds":[],"removeLabelIds":["UNREAD","INBOX"]})", std::nullopt, GmailCost(GmailCallMethod::threadsModify),
          true, false, "GmailThread"}},
        {"trashThread", gmailCallDescribe(GmailCalls::trashThread("t1")),
         {"POST", user + "/threads/t1/trash", {{"fields", kThreadChangeMask}},
          user + "/threads/t1/trash?fields=" + kThreadChangeMaskEncoded, std::nullopt, std::nullopt,
          GmailCost(GmailCallMethod::threadsTrash), true, false, "GmailThread"}},
        {"untrashThread", gmailCallDescribe(GmailCalls::untrashThread("t1")),
         {"POST", user + "/threads/t1/untrash", {{"fields", kThreadChangeMask}},
          user + "/threads/t1/untrash?fields=" + kThreadChangeMaskEncoded, std::nullopt, std::nullopt,
          GmailCost(GmailCallMethod::threadsTrash), true, false, "GmailThread"}},
        {"messages with empty search text and token",
         gmailCallDescribe(GmailCalls::messages({{"INBOX"}, "", std::nullopt, "", false})),
         {"GET", user + "/messages", {{"labelIds", "INBOX"}, {"pageToken", ""}, {"fields", kMessageListMask}},
          user + "/messages?labelIds=INBOX&pageToken=&fields=" + kMessageListMaskEncoded, std::nullopt, std::nullopt,
          GmailCost(GmailCallMethod::messagesList), true, false, "GmailMessagePage"}},
        {"message in metadata format",
         gmailCallDescribe(GmailCalls::message("m1", GmailMessageFormat::metadata, {"Subject", "From"})),
         {"GET", user + "/messages/m1",
          {{"format", "metadata"}, {"metadataHeaders", "Subject"}, {"metadataHeaders", "From"},
           {"fields", kMessageMetadataMask}},
          user + "/messages/m1?format=metadata&metadataHeaders=Subject&metadataHeaders=From&fields=" +
              kMessageMetadataMaskEncoded,
          std::nullopt, std::nullopt, GmailCost(GmailCallMethod::messagesGet, false), true, false, "GmailMessage"}},
        {"message in minimal format",
         gmailCallDescribe(GmailCalls::message("m1", GmailMessageFormat::minimal, GmailMetadataHeaders::standard)),
         {"GET", user + "/messages/m1", {{"format", "minimal"}, {"fields", kMessageMinimalMask}},
          user + "/messages/m1?format=minimal&fields=" + kMessageMinimalMaskEncoded, std::nullopt, std::nullopt,
          GmailCost(GmailCallMethod::messagesGet, false), true, false, "GmailMessage"}},
        {"message in full format", gmailCallDescribe(GmailCalls::message("m1", GmailMessageFormat::full, {})),
         {"GET", user + "/messages/m1", {{"format", "full"}, {"fields", kMessageFullMask}},
          user + "/messages/m1?format=full&fields=" + kMessageFullMaskEncoded, std::nullopt, std::nullopt,
          GmailCost(GmailCallMethod::messagesGet, true), true, false, "GmailMessage"}},
        {"message in raw format", gmailCallDescribe(GmailCalls::message("m1", GmailMessageFormat::raw, {})),
         {"GET", user + "/messages/m1", {{"format", "raw"}, {"fields", kMessageRawMask}},
          user + "/messages/m1?format=raw&fields=" + kMessageRawMaskEncoded, std::nullopt, std::nullopt,
          GmailCost(GmailCallMethod::messagesGet, true), true, false, "GmailMessage"}},
        {"send a one-byte message", gmailCallDescribe(GmailCalls::send("a", std::nullopt)),
         {"POST", user + "/messages/send", {{"fields", kSentMask}},
          user + "/messages/send?fields=" + kSentMaskEncoded, R"({"raw":"YQ"})", std::nullopt,
          GmailCost(GmailCallMethod::messagesSend), false, false, "GmailMessageRef"}},
        {"send into a thread", gmailCallDescribe(GmailCalls::send("\xFB\xFF", "t1")),
         {"POST", user + "/messages/send", {{"fields", kSentMask}},
          user + "/messages/send?fields=" + kSentMaskEncoded, R"({"raw":"-_8","threadId":"t1"})", std::nullopt,
          GmailCost(GmailCallMethod::messagesSend), false, false, "GmailMessageRef"}},
        {"upload into a thread", gmailCallDescribe(GmailCalls::sendUpload("Subject: x\r\n\r\nhi", "t1", "b1")),
         {"POST", "/upload" + user + "/messages/send", {{"uploadType", "multipart"}, {"fields", kSentMask}},
          "/upload" + user + "/messages/send?uploadType=multipart&fields=" + kSentMaskEncoded,
          "--b1\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n"
          R"({"threadId":"t1"})"
          "\r\n--b1\r\nContent-Type: message/rfc822\r\n\r\n"
          "Subject: x\r\n\r\nhi"
          "\r\n--b1--\r\n",
          "multipart/related; boundary=b1", GmailCost(GmailCallMethod::messagesSend), false, false, "GmailMessageRef"}},
        {"upload without a thread", gmailCallDescribe(GmailCalls::sendUpload("hi", std::nullopt, "b2")),
         {"POST", "/upload" + user + "/messages/send", {{"uploadType", "multipart"}, {"fields", kSentMask}},
          "/upload" + user + "/messages/send?uploadType=multipart&fields=" + kSentMaskEncoded,
          "--b2\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n{}"
          "\r\n--b2\r\nContent-Type: message/rfc822\r\n\r\nhi\r\n--b2--\r\n",
          "multipart/related; boundary=b2", GmailCost(GmailCallMethod::messagesSend), false, false, "GmailMessageRef"}},
        {"attachment", gmailCallDescribe(GmailCalls::attachment("m1", "ANGjdJ8x/att_1")),
         {"GET", user + "/messages/m1/attachments/ANGjdJ8x%2Fatt_1", {{"fields", kAttachmentMask}},
          user + "/messages/m1/attachments/ANGjdJ8x%2Fatt_1?fields=" + kAttachmentMaskEncoded, std::nullopt,
          std::nullopt, GmailCost(GmailCallMethod::attachmentsGet), true, false, "GmailAttachmentBody"}},
        {"history with every parameter", gmailCallDescribe(GmailCalls::history("3120987", "tok", 100, "INBOX")),
         {"GET", user + "/history",
          {{"startHistoryId", "3120987"}, {"pageToken", "tok"}, {"maxResults", "100"}, {"labelId", "INBOX"},
           {"fields", kHistoryMask}},
          user + "/history?startHistoryId=3120987&pageToken=tok&maxResults=100&labelId=INBOX&fields=" +
              kHistoryMaskEncoded,
          std::nullopt, std::nullopt, GmailCost(GmailCallMethod::historyList), true, true, "GmailHistoryPage"}},
        {"history from a start only", gmailCallDescribe(GmailCalls::history("3120987", std::nullopt, std::nullopt, std::nullopt)),
         {"GET", user + "/history", {{"startHistoryId", "3120987"}, {"fields", kHistoryMask}},
          user + "/history?startHistoryId=3120987&fields=" + kHistoryMaskEncoded, std::nullopt, std::nullopt,
          GmailCost(GmailCallMethod::historyList), true, true, "GmailHistoryPage"}},
        {"watch every label", gmailCallDescribe(GmailCalls::watch("projects/velmo/topics/mail", {})),
         {"POST", user + "/watch", {}, user + "/watch", R"({"topicName":"projects/velmo/topics/mail"})", std::nullopt,
          GmailCost(GmailCallMethod::watch), true, false, "GmailWatchResponse"}},
        {"watch some labels", gmailCallDescribe(GmailCalls::watch("projects/velmo/topics/mail", {"INBOX", "UNREAD"})),
         {"POST", user + "/watch", {}, user + "/watch",
          R"({"labelFilterBehavior":"include","labelIds":["INBOX","UNREAD"],"topicName":"projects/velmo/topics/mail"})",
          std::nullopt, GmailCost(GmailCallMethod::watch), true, false, "GmailWatchResponse"}},
        {"sendAsList", gmailCallDescribe(GmailCalls::sendAsList()),
         {"GET", user + "/settings/sendAs", {{"fields", kSendAsMask}},
          user + "/settings/sendAs?fields=" + kSendAsMaskEncoded, std::nullopt, std::nullopt,
          GmailCost(GmailCallMethod::settingsSendAsList), true, false, "GmailSendAsList"}},
    };
    for (const auto& c : cases) {
        // The trace lasts until the end of the loop body, so the failures of the mask checks below
        // name their row too.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
        // Every call that returns data asks for a partial answer, with its mask last.
        const auto fieldsItems = std::count_if(c.actual.query.begin(), c.actual.query.end(),
                                               [](const GmailQueryItem& item) { return item.name == "fields"; });
        // The delete and watch rows are the ones expected without a mask. Watch is recognised by
        // the end of its path, so a new builder without a mask has to be added to this condition.
        if (c.actual.method == "DELETE" || c.actual.path.ends_with("/watch")) {
            EXPECT_EQ(fieldsItems, 0);
        } else {
            EXPECT_EQ(fieldsItems, 1);
            // The count above does not fix the position, hence this separate check. It is only
            // reached for rows expected to have a mask.
            EXPECT_EQ(c.actual.query.back().name, "fields");
        }
    }
}

// Tests queryItems() by itself, so no fields item appears here; the threads and messages builders
// add that one after these.
TEST(GmailCall, ListQueryItemsFollowTheirOrderAndPresenceRules) {
    const struct {
        const char* name;
        // Initialised by position: labels, search text, page size, token, spam flag. Empty text
        // and an absent value are different inputs, and the two string parameters treat them
        // differently: an empty search is dropped, while an empty token is sent as "pageToken=".
        GmailListQuery query;
        Items expected;
    } cases[] = {
        {"nothing", {}, {}},
        {"labels in list order", {{"INBOX", "UNREAD"}, std::nullopt, std::nullopt, std::nullopt, false},
         {{"labelIds", "INBOX"}, {"labelIds", "UNREAD"}}},
        {"empty search text is not sent", {{}, "", std::nullopt, std::nullopt, false}, {}},
        {"empty token is still sent", {{}, std::nullopt, std::nullopt, "", false}, {{"pageToken", ""}}},
        {"spam and trash only when asked", {{}, std::nullopt, std::nullopt, std::nullopt, true},
         {{"includeSpamTrash", "true"}}},
        {"every item in order", {{"L1"}, "is:unread", 25, "p2", true},
         {{"labelIds", "L1"}, {"q", "is:unread"}, {"maxResults", "25"}, {"pageToken", "p2"},
          {"includeSpamTrash", "true"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.query.queryItems(), c.expected);
    }
}

TEST(GmailCall, EncodesEverythingButTheUnreservedCharacters) {
    std::string everyByte;
    // Each byte from 1 to 255 occurs once in the identifier; zero is left out. The string is not
    // valid UTF-8 as a whole, so the test also shows that encoding works byte by byte and does not
    // reject such input.
    for (int i = 1; i < 256; ++i) everyByte += static_cast<char>(i);
    const std::string target = GmailCalls::label(everyByte).target();
    // The identifier holds a question mark of its own, which must have become %3F. The first plain
    // "?" is then the start of the query; if it were left unencoded, the cut would come too early
    // and the comparison would fail.
    const std::string path = target.substr(0, target.find('?'));
    const std::string encodedId = path.substr(std::string("/gmail/v1/users/me/labels/").size());

    std::string expected;
    for (int i = 1; i < 256; ++i) {
        const char c = static_cast<char>(i);
        // Bytes from 128 up match none of these ranges, whether char is signed and they turn
        // negative or unsigned and they lie above 'z' and '~'. They are therefore expected in
        // encoded form.
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            expected += c;
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            expected += '%';
            // The digits come from the int and not from the char, whose negative values would give
            // an index outside the table. For i = 233 the high half is 14 and the low half is 9,
            // which gives "%E9".
            expected += kHex[i >> 4];
            expected += kHex[i & 0x0F];
        }
    }
    EXPECT_EQ(encodedId, expected);
}

TEST(GmailCall, RawMessagesUpToTheThresholdGoInline) {
    // Pins the limit to 2 MiB as a literal, so changing the constant has to be a deliberate change
    // here as well.
    EXPECT_EQ(GmailCalls::uploadThreshold, 2'097'152u);

    // The largest inline message still round-trips through its base64url "raw" field.
    const std::string largest(GmailCalls::uploadThreshold, '\xFB');
    // The repeated byte FB encodes to "-_v7", so the text is full of the two characters in which
    // base64url differs from plain base64.
    const auto inlineCall = GmailCalls::send(largest, std::nullopt);
    ASSERT_TRUE(inlineCall.body.has_value());
    const std::string prefix = R"({"raw":")";
    ASSERT_TRUE(inlineCall.body->starts_with(prefix));
    // Cuts the value out of the JSON object: the prefix is 8 characters long, and the final 2 are
    // the closing quote and brace.
    const std::string raw = inlineCall.body->substr(prefix.size(), inlineCall.body->size() - prefix.size() - 2);
    // The length leaves a remainder of 2 when divided by 3, so padded base64 would end in one "=".
    // The check would prove nothing for a length divisible by 3.
    EXPECT_EQ(raw.find('='), std::string::npos);
    EXPECT_EQ(GmailBase64URL::decode(raw), largest);

    // One byte more travels as it is inside the upload body.
    const std::string larger(GmailCalls::uploadThreshold + 1, 'x');
    // A fixed boundary keeps the expected ending predictable, since leaving it out would give a
    // random one.
    const auto upload = GmailCalls::sendUpload(larger, std::nullopt, "b");
    ASSERT_TRUE(upload.body.has_value());
    // Searches for the blank line that ends the part's headers, the message, and the closing
    // delimiter as one run. This shows that the message is neither encoded nor altered, without
    // restating the JSON part in front of it.
    EXPECT_NE(upload.body->find("\r\n\r\n" + larger + "\r\n--b--\r\n"), std::string::npos);
}

TEST(GmailCall, AnUploadWithoutABoundaryMakesAFreshOne) {
    std::set<std::string> boundaries;
    // Two uploads are needed, as one alone could not tell a fresh boundary from a constant one.
    for (int i = 0; i < 2; ++i) {
        const auto call = GmailCalls::sendUpload("hi", std::nullopt, std::nullopt);
        // An assertion that ends the test, because the lines below read the optional's value and
        // cut the text by the prefix length.
        ASSERT_TRUE(call.contentType.has_value());
        const std::string prefix = "multipart/related; boundary=";
        ASSERT_TRUE(call.contentType->starts_with(prefix));
        const std::string boundary = call.contentType->substr(prefix.size());
        // "velmo-upload-" and a lower-case version 4 UUID.
        ASSERT_EQ(boundary.size(), 13u + 36u) << boundary;
        EXPECT_TRUE(boundary.starts_with("velmo-upload-"));
        const std::string uuid = boundary.substr(13);
        for (std::size_t k = 0; k < uuid.size(); ++k) {
            // The hyphens of the 8-4-4-4-12 grouping stand at 8, 8+1+4 = 13, 18 and 23.
            if (k == 8 || k == 13 || k == 18 || k == 23) {
                EXPECT_EQ(uuid[k], '-');
            } else {
                EXPECT_TRUE((uuid[k] >= '0' && uuid[k] <= '9') || (uuid[k] >= 'a' && uuid[k] <= 'f')) << uuid;
            }
        }
        // The first digit of the third group holds the UUID version, and 4 marks a random one.
        EXPECT_EQ(uuid[14], '4');
        // The body must use the very boundary that the content type announces, or the receiver
        // could not find the parts. The opening delimiter has two leading dashes, and the closing
        // one has two more at its end.
        EXPECT_TRUE(call.body->starts_with("--" + boundary + "\r\n"));
        EXPECT_TRUE(call.body->ends_with("\r\n--" + boundary + "--\r\n"));
        boundaries.insert(boundary);
    }
    // The set drops duplicates, so a size of 2 means that the two boundaries differ.
    EXPECT_EQ(boundaries.size(), 2u);
}

TEST(GmailCall, ABodyThatCannotBeJSONIsTheEmptyObject) {
    // The byte FF never occurs in valid UTF-8, so this name cannot be written as JSON text. The
    // builder has no way to report failure and still returns a call, whose body is "{}" and not
    // absent.
    EXPECT_EQ(GmailCalls::createLabel("bad \xFF name").body, "{}");
}

TEST(GmailCall, FormatsAndMethodsReadBackFromTheirText) {
    // Goes through the enumerators and back, so two of them sharing one text would be noticed: at
    // least one would read back as the other.
    for (const auto format : allCases<GmailMessageFormat>()) {
        EXPECT_EQ(fromRaw<GmailMessageFormat>(rawValue(format)), format);
    }
    for (const auto format : allCases<GmailThreadFormat>()) {
        EXPECT_EQ(fromRaw<GmailThreadFormat>(rawValue(format)), format);
    }
    // Raw is a format of messages only, so the thread enum must not accept its text.
    EXPECT_EQ(fromRaw<GmailThreadFormat>("raw"), std::nullopt);
    // Matching is by exact case, here and for "delete" below, and unknown text gives no value
    // instead of a default.
    EXPECT_EQ(fromRaw<GmailMessageFormat>("Full"), std::nullopt);
    // The trailing underscore belongs to the C++ name alone and does not reach the text.
    EXPECT_EQ(fromRaw<GmailHTTPMethod>("DELETE"), GmailHTTPMethod::delete_);
    EXPECT_EQ(fromRaw<GmailHTTPMethod>("delete"), std::nullopt);
    // Fixes the number of header names, so that adding or dropping one fails here with a plain
    // count as well as in the long target comparison.
    EXPECT_EQ(GmailMetadataHeaders::standard.size(), 16u);
}

}  // namespace
}  // namespace velmo
