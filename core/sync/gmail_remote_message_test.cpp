/*
 * Runs JSON text through the wire decoder and remoteMessageFromGmail, then compares the
 * RemoteMessage as a whole or by single fields. Decoding, header lookup and MIME parsing all lie
 * on that path, so a failing case can have its cause in any of them. The table tests label their
 * cases with SCOPED_TRACE, and the entity table calls unescapeSnippet directly, without JSON.
 */
#include "core/sync/gmail_remote_message.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/gmail/gmail_wire.hpp"

namespace velmo {
namespace {

// The default fallback matches no thread id written in the JSON here, so an id taken from the
// wrong source shows in the result. Pass std::nullopt to convert a message with no fallback.
std::optional<RemoteMessage> gmailRemoteMessageConverted(std::string_view json, std::optional<std::string> fallback = "fallback") {
    return remoteMessageFromGmail(decodeGmailRecord<GmailMessage>(json), fallback);
}

// A metadata-format message with these header entries and top media type.
std::string metadata(std::string_view headers, std::string_view mimeType = "text/plain") {
    // Both arguments are spliced in unescaped: `headers` must be finished JSON objects separated
    // by commas, and an empty string gives an empty array. The payload has neither parts nor a
    // body, so the converted message has no parsed body.
    return R"({"id": "m1", "threadId": "t1", "payload": {"mimeType": ")" + std::string(mimeType) +
           R"(", "headers": [)" + std::string(headers) + "]}}";
}

// The From field lists two addresses and the first one wins, while Cc loses the entry that does
// not parse as an address. The Date header names the same second as internalDate but lacks its 123
// milliseconds, so an exact match shows that internalDate was used.
TEST(GmailRemoteMessage, ConvertsAMetadataMessage) {
    const auto message = gmailRemoteMessageConverted(R"({
        "id": "m1", "threadId": "t1", "labelIds": ["UNREAD", "INBOX", "Label_3"],
        "snippet": "Tom &amp; Jerry", "historyId": "9001", "internalDate": "1700000000123",
        "sizeEstimate": 5120,
        "payload": {"mimeType": "text/plain", "headers": [
            {"name": "From", "value": "=?UTF-8?Q?Ren=C3=A9e?= <renee@example.com>, second@example.com"},
            {"name": "To", "value": "ann@example.com, \"Bo, B.\" <bo@example.com>"},
            {"name": "Cc", "value": "not an address, cy@example.com"},
            {"name": "Subject", "value": "=?UTF-8?B?Q2Fmw6k=?= plans"},
            {"name": "Date", "value": "Tue, 14 Nov 2023 22:13:20 +0000"},
            {"name": "Message-ID", "value": "<a1@example.com>"},
            {"name": "X-Mailer", "value": "kept nowhere"}
        ]}
    })");
    // Stops the test here if the conversion gave nothing, because dereferencing an empty optional
    // below would be undefined behaviour.
    ASSERT_TRUE(message);
    // The fields not named here keep their defaults, which is what a text/plain payload without
    // content should leave in the body and the attachment hint. Message-ID is the sole map entry:
    // the address and subject fields go to their own members, and Date and X-Mailer are not in the
    // kept list.
    const RemoteMessage expected{
        .id = "m1",
        .threadID = "t1",
        .labelIDs = {"UNREAD", "INBOX", "Label_3"},
        .snippet = "Tom & Jerry",
        .historyID = "9001",
        .date = Timestamp{1700000000123},
        .from = MailAddress{.name = "Renée", .email = "renee@example.com"},
        .to = {MailAddress{.name = std::nullopt, .email = "ann@example.com"}, MailAddress{.name = "Bo, B.", .email = "bo@example.com"}},
        .cc = {MailAddress{.name = std::nullopt, .email = "cy@example.com"}},
        .subject = "Café plans",
        .headers = {{"Message-ID", "<a1@example.com>"}},
    };
    EXPECT_EQ(*message, expected);
}

TEST(GmailRemoteMessage, TakesItsOwnThreadIDBeforeTheFallback) {
    EXPECT_EQ(gmailRemoteMessageConverted(R"({"id": "m1", "threadId": "own"})")->threadID, "own");
    EXPECT_EQ(gmailRemoteMessageConverted(R"({"id": "m1"})")->threadID, "fallback");
    // With neither id the conversion returns an empty optional, so this line compares the optional
    // itself instead of reading through it.
    EXPECT_EQ(gmailRemoteMessageConverted(R"({"id": "m1"})", std::nullopt), std::nullopt);

    // Nothing else given: no date, labels, snippet, addresses or headers.
    const RemoteMessage bare = *gmailRemoteMessageConverted(R"({"id": "m1", "threadId": "own"})");
    EXPECT_EQ(bare, (RemoteMessage{.id = "m1", .threadID = "own"}));
    // A missing internalDate becomes 0, which makes such a message sort as the oldest of the
    // non-negative dates.
    EXPECT_EQ(bare.date, Timestamp{0});
}

// Names match in any letter case, but the map keys are the spellings in kKeptHeaders, so expected
// keys must use those. Delivered-To goes through two steps: the first value is stored like any
// other, then overwritten by the joined text once two non-empty values exist. For "A", "" and "B"
// the empty one is skipped, two remain, and "A" becomes "A, B".
TEST(GmailRemoteMessage, KeepsTheListedHeadersUnderTheirOwnSpelling) {
    using Headers = std::map<std::string, std::string>;
    const struct {
        const char* name;
        std::string headers;
        Headers expected;
    } cases[] = {
        {"lower-case message id", R"({"name": "message-id", "value": "<x@y>"})", {{"Message-ID", "<x@y>"}}},
        {"every kept header",
         R"({"name": "References", "value": "<r@y>"}, {"name": "IN-REPLY-TO", "value": "<i@y>"},
            {"name": "List-Unsubscribe", "value": "<mailto:u@y>"}, {"name": "List-Unsubscribe-Post", "value": "List-Unsubscribe=One-Click"},
            {"name": "List-Id", "value": "<list.y>"}, {"name": "Precedence", "value": "bulk"},
            {"name": "Reply-To", "value": "r@y"}, {"name": "Disposition-Notification-To", "value": "d@y"},
            {"name": "From", "value": "f@y"}, {"name": "Subject", "value": "s"}, {"name": "X-Other", "value": "o"})",
         {{"References", "<r@y>"}, {"In-Reply-To", "<i@y>"}, {"List-Unsubscribe", "<mailto:u@y>"},
          {"List-Unsubscribe-Post", "List-Unsubscribe=One-Click"}, {"List-Id", "<list.y>"},
          {"Precedence", "bulk"}, {"Reply-To", "r@y"}, {"Disposition-Notification-To", "d@y"}}},
        {"the first of a name decides", R"({"name": "Precedence", "value": "list"}, {"name": "Precedence", "value": "bulk"})",
         {{"Precedence", "list"}}},
        {"the receiving server's verdict, not one the sender wrote below it",
         R"({"name": "Authentication-Results", "value": "mx.google.com; dkim=fail"},
            {"name": "Authentication-Results", "value": "mx.google.com; dkim=pass header.i=@y"})",
         {{"Authentication-Results", "mx.google.com; dkim=fail"}}},
        {"an empty first value keeps the name out",
         R"({"name": "Reply-To", "value": ""}, {"name": "Reply-To", "value": "r@y"})", {}},
        {"two deliveries joined", R"({"name": "Delivered-To", "value": "A"}, {"name": "delivered-to", "value": "B"})",
         {{"Delivered-To", "A, B"}}},
        {"one delivery", R"({"name": "Delivered-To", "value": "A"})", {{"Delivered-To", "A"}}},
        {"an empty delivery is neither kept nor joined",
         R"({"name": "Delivered-To", "value": "A"}, {"name": "Delivered-To", "value": ""}, {"name": "Delivered-To", "value": "B"})",
         {{"Delivered-To", "A, B"}}},
        {"an empty delivery alone", R"({"name": "Delivered-To", "value": ""})", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gmailRemoteMessageConverted(metadata(c.headers))->headers, c.expected);
    }
}

// A parsed body decides the hint by its attachments, and the top media type counts only when there
// is no body. So multipart/mixed gives true for metadata, yet false for the full message whose one
// attachment is inline. In the last case an empty parts list and a body with just a size do not
// count as content, so the media type decides again.
TEST(GmailRemoteMessage, HintsAtAttachmentsFromTheStructureOrTheParsedBody) {
    const struct {
        const char* name;
        std::string json;
        bool hasBody;
        bool hint;
    } cases[] = {
        {"metadata of mixed mail", metadata("", "multipart/mixed"), false, true},
        {"media type in capitals", metadata("", "Multipart/MIXED"), false, true},
        {"metadata of plain text", metadata("", "text/plain"), false, false},
        {"metadata of alternatives", metadata("", "multipart/alternative"), false, false},
        {"no payload", R"({"id": "m1", "threadId": "t1"})", false, false},
        {"full mail whose only attachment is inline", R"({"id": "m1", "threadId": "t1", "payload": {
            "mimeType": "multipart/mixed", "parts": [
              {"partId": "0", "mimeType": "text/html", "body": {"data": "PGltZyBzcmM9ImNpZDpsb2dvIj4"}},
              {"partId": "1", "mimeType": "image/png", "filename": "logo.png",
               "headers": [{"name": "Content-ID", "value": "<logo>"}],
               "body": {"attachmentId": "att-1", "size": 120}}]}})",
         true, false},
        {"full mail with a file", R"({"id": "m1", "threadId": "t1", "payload": {
            "mimeType": "multipart/mixed", "parts": [
              {"partId": "0", "mimeType": "text/plain", "body": {"data": "SGk"}},
              {"partId": "1", "mimeType": "application/pdf", "filename": "a.pdf",
               "body": {"attachmentId": "att-2", "size": 3000}}]}})",
         true, true},
        {"full plain text", R"({"id": "m1", "threadId": "t1", "payload": {"mimeType": "text/plain",
            "body": {"size": 2, "data": "SGk"}}})",
         true, false},
        {"a body without data or reference is no content", R"({"id": "m1", "threadId": "t1", "payload": {
            "mimeType": "multipart/mixed", "body": {"size": 0}, "parts": []}})",
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each JSON in the table needs a threadId, since the result is dereferenced without a
        // check.
        const RemoteMessage message = *gmailRemoteMessageConverted(c.json);
        EXPECT_EQ(message.body.has_value(), c.hasBody);
        EXPECT_EQ(message.attachmentHint, c.hint);
    }
    // The table only tells whether a body exists; this checks that its data, base64 without
    // padding, is decoded into the text.
    EXPECT_EQ(gmailRemoteMessageConverted(R"({"id": "m1", "threadId": "t1", "payload": {"mimeType": "text/plain",
            "body": {"size": 2, "data": "SGk"}}})")->body->text, "Hi");
}

TEST(GmailRemoteMessage, ASnippetIsOneLineOfText) {
    // Gmail's own bytes: the snippet of a plain mail ends in its CR LF.
    const RemoteMessage message = *gmailRemoteMessageConverted(
        R"({"id": "m1", "threadId": "t1", "snippet": "Please find the invoice below.\r\n\u0007Thanks &amp; regards\r\n"})");
    // The raw literal leaves the escapes to the JSON decoder, which turns them into real control
    // characters. The run of CR, LF and U+0007 in the middle ends as one space, and the CR LF at
    // the end disappears.
    EXPECT_EQ(message.snippet, "Please find the invoice below. Thanks & regards");
}

// In "&amp;amp;" the search resumes after the first match, so the new "&" is not joined with the
// following "amp;" and matched again: the result is "&amp;". "Q&A & more" passes the early check
// for an ampersand and then comes through all five replacements unchanged.
TEST(GmailRemoteMessage, UnescapesSnippetsOnce) {
    const struct {
        const char* name;
        std::string_view snippet, expected;
    } cases[] = {
        {"the five entities", "&#39;&quot;&lt;&gt;&amp;", "'\"<>&"},
        {"an escaped entity is decoded once", "&amp;lt;", "&lt;"},
        {"an escaped ampersand entity", "&amp;amp;", "&amp;"},
        {"other entities stay", "caf&eacute; &nbsp;&#40;", "caf&eacute; &nbsp;&#40;"},
        {"a lone ampersand", "Q&A & more", "Q&A & more"},
        {"no ampersand", "Plain <text> \"as is\"", "Plain <text> \"as is\""},
        {"repeated", "a&lt;b&lt;c", "a<b<c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unescapeSnippet(c.snippet), c.expected);
    }
}

}  // namespace
}  // namespace velmo
