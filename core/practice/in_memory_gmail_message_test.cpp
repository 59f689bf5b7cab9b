/*
 * Pins the JSON that InMemoryGmail::messageObject renders for one stored message in each format,
 * and checks that the same JSON decodes into a GmailMessage. A test starts from plainMessage(),
 * changes the fields it is about, and compares the JSON object, the record that decoded() builds
 * from its serialised bytes, or both. The JSON side catches a wrong or extra key, and the record
 * side catches a value whose type the decoder would not take. No service or clock is involved,
 * because the rendering functions are called as static members on a plain message value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/practice/in_memory_gmail.hpp"
#include "core/practice/in_memory_gmail_fixture.hpp"

namespace velmo {
namespace {

using nlohmann::json;
using InMemoryGmailMessageMessage = InMemoryGmail::Message;
using File = InMemoryGmail::File;

// The snippet has no full stop while the fixture's body text has one, so a test can tell which of
// the two was rendered. The date ends in 123 so that milliseconds lost by rounding to seconds
// would show.
InMemoryGmailMessageMessage plainMessage() {
    InMemoryGmailMessageMessage message = detail::fixtureMessage("sample-0001-m1", "sample-0001", {"INBOX", "UNREAD"}, 1767225600123);
    message.snippet = "The 8:14 is gone";
    return message;
}

json headerEntry(const std::string& name, const std::string& value) {
    return {{"name", name}, {"value", value}};
}

// JSON arrays compare by position, so the order of these headers is part of what the tests check.
// The Message-ID is the message's id plus "@example.com", which is what the rendering gives when a
// test sets no messageID.
const json kPlainHeaders = json::array({headerEntry("From", "Ann Lee <ann@example.com>"),
                                        headerEntry("To", "Bo Ray <bo@example.com>"),
                                        headerEntry("Subject", "Train times"),
                                        headerEntry("Message-ID", "<sample-0001-m1@example.com>")});

// What the live client reads from the rendered bytes.
GmailMessage decoded(const json& object) {
    return InMemoryGmail::decodeWireRecord<GmailMessage>(InMemoryGmail::jsonData(object));
}

TEST(InMemoryGmailMessage, MinimalHasTheSixKeysOnly) {
    InMemoryGmailMessageMessage message = plainMessage();
    // The long body must leave no trace in the minimal form: sizeEstimate stays 2048 although the
    // text has 10,000 characters.
    message.text = std::string(10'000, 'x');
    const json object = InMemoryGmail::messageObject(message, "minimal");
    // Object equality ignores the order of keys but fails on an extra or missing one. The date is
    // a JSON string here and becomes a number only in the decoded record.
    EXPECT_EQ(object, (json{{"id", "sample-0001-m1"},
                            {"threadId", "sample-0001"},
                            {"labelIds", {"INBOX", "UNREAD"}},
                            {"snippet", "The 8:14 is gone"},
                            {"internalDate", "1767225600123"},
                            {"sizeEstimate", 2048}}));
    const GmailMessage record = decoded(object);
    EXPECT_EQ(record.internalDate, 1767225600123);
    EXPECT_EQ(record.sizeEstimate, 2048);
    EXPECT_FALSE(record.payload.has_value());
    EXPECT_FALSE(record.historyId.has_value());
    EXPECT_FALSE(record.raw.has_value());
}

TEST(InMemoryGmailMessage, FullPlainTextIsOnePartCarryingTheMessageHeaders) {
    const json object = InMemoryGmail::messageObject(plainMessage(), "full");
    // The text has 17 bytes. Base64 would make 24 characters of them with one "=" at the end, so
    // the unpadded data has 23.
    EXPECT_EQ(object["payload"], (json{{"partId", "0"},
                                       {"mimeType", "text/plain"},
                                       {"filename", ""},
                                       {"headers", kPlainHeaders},
                                       {"body", {{"size", 17}, {"data", "VGhlIDg6MTQgaXMgZ29uZS4"}}}}));
    const GmailMessage record = decoded(object);
    ASSERT_TRUE(record.payload && record.payload->body);
    EXPECT_EQ(record.payload->body->decodedData(), "The 8:14 is gone.");
    // The lookup ignores case: the stored name is "Message-ID".
    EXPECT_EQ(record.payload->header("message-id"), "<sample-0001-m1@example.com>");
    // A message of one part gives its type in mimeType alone and has no Content-Type header.
    EXPECT_FALSE(record.payload->header("Content-Type").has_value());
}

TEST(InMemoryGmailMessage, MetadataAndRawGiveTheTopTypeAndTheHeaders) {
    InMemoryGmailMessageMessage message = plainMessage();
    // The messageID is stored without angle brackets and the rendering adds them, whereas the
    // List-Unsubscribe value is rendered just as stored and so brings its own.
    message.messageID = "abc.123@mail.example.org";
    message.listUnsubscribe = "<mailto:leave@example.org>";
    message.deliveredTo = "bo@example.com";
    message.dispositionNotificationTo = "ann@example.com";
    // The optional headers follow the four fixed ones, in this order.
    json headers = json::array({headerEntry("From", "Ann Lee <ann@example.com>"),
                                headerEntry("To", "Bo Ray <bo@example.com>"), headerEntry("Subject", "Train times"),
                                headerEntry("Message-ID", "<abc.123@mail.example.org>"),
                                headerEntry("List-Unsubscribe", "<mailto:leave@example.org>"),
                                headerEntry("Delivered-To", "bo@example.com"),
                                headerEntry("Disposition-Notification-To", "ann@example.com")});
    const json metadata = InMemoryGmail::messageObject(message, "metadata");
    // The payload holds these two keys and nothing else, so partId, filename and body must all be
    // absent.
    EXPECT_EQ(metadata["payload"], (json{{"mimeType", "text/plain"}, {"headers", headers}}));
    EXPECT_EQ(InMemoryGmail::messageObject(message, "raw"), metadata);

    // The top type follows the content: text alone is text/plain, text with html is
    // multipart/alternative, and a file turns the whole into multipart/mixed.
    message.html = "<p>hi</p>";
    EXPECT_EQ(InMemoryGmail::messageObject(message, "metadata")["payload"]["mimeType"], "multipart/alternative");
    message.files = {File{"a.pdf", "application/pdf", "%PDF", std::nullopt}};
    EXPECT_EQ(decoded(InMemoryGmail::messageObject(message, "metadata")).payload->mimeType, "multipart/mixed");
}

TEST(InMemoryGmailMessage, AlternativesAndAttachmentsHaveFlatPartIDs) {
    InMemoryGmailMessageMessage message = plainMessage();
    message.html = "<p>The 8:14 is gone.</p>";
    // The last field is a content ID. The first file has none and becomes an attachment; the
    // second has "map-1" and becomes an inline part.
    message.files = {File{"quote.pdf", "application/pdf", std::string(300, '\x01'), std::nullopt},
                     File{"map.png", "image/png", "PNG", "map-1"}};
    const json payload = InMemoryGmail::messageObject(message, "full")["payload"];
    // The outermost container has an empty partId and no body of its own; numbering starts with
    // its children.
    EXPECT_EQ(payload["partId"], "");
    EXPECT_EQ(payload["mimeType"], "multipart/mixed");
    EXPECT_EQ(payload["headers"], kPlainHeaders);
    EXPECT_FALSE(payload.contains("body"));
    ASSERT_EQ(payload["parts"].size(), 3u);

    // Numbering is flat, without dotted paths: this container is "0" and so is its text child,
    // while the html child and the first file are both "1". A partId therefore does not identify a
    // part within the whole tree.
    const json& alternative = payload["parts"][0];
    EXPECT_EQ(alternative["partId"], "0");
    EXPECT_EQ(alternative["mimeType"], "multipart/alternative");
    EXPECT_FALSE(alternative.contains("headers"));
    EXPECT_EQ(alternative["parts"][0], InMemoryGmail::bodyPartObject("text/plain", "The 8:14 is gone.", "0"));
    EXPECT_EQ(alternative["parts"][1], InMemoryGmail::bodyPartObject("text/html", "<p>The 8:14 is gone.</p>", "1"));
    EXPECT_EQ(alternative["parts"][1]["headers"][0]["value"], "text/html; charset=\"UTF-8\"");

    // The attachmentId is built from the message id and the file's position in the files list,
    // starting at 0. It differs from the partId, where the body comes first: the second file below
    // has partId "2" but an attachmentId ending in "-1".
    EXPECT_EQ(payload["parts"][1], (json{{"partId", "1"},
                                         {"mimeType", "application/pdf"},
                                         {"filename", "quote.pdf"},
                                         {"headers",
                                          {headerEntry("Content-Type", "application/pdf; name=\"quote.pdf\""),
                                           headerEntry("Content-Disposition", "attachment; filename=\"quote.pdf\"")}},
                                         {"body", {{"size", 300}, {"attachmentId", "file-sample-0001-m1-0"}}}}));
    EXPECT_EQ(payload["parts"][2]["headers"],
              json::array({headerEntry("Content-Type", "image/png; name=\"map.png\""),
                           headerEntry("Content-Disposition", "inline; filename=\"map.png\""),
                           headerEntry("Content-ID", "<map-1>")}));
    EXPECT_EQ(payload["parts"][2]["partId"], "2");
    EXPECT_EQ(payload["parts"][2]["body"]["attachmentId"], "file-sample-0001-m1-1");

    const GmailMessage record = decoded(InMemoryGmail::messageObject(message, "full"));
    ASSERT_TRUE(record.payload && record.payload->parts);
    const auto& parts = *record.payload->parts;
    EXPECT_EQ(parts[0].parts->at(1).partId, "1");
    EXPECT_EQ(parts[1].partId, "1");
    EXPECT_EQ(parts[1].body->attachmentId, "file-sample-0001-m1-0");
    // A file part names its bytes by attachmentId only; they have to be fetched with a separate
    // attachment request.
    EXPECT_FALSE(parts[1].body->data.has_value());
}

TEST(InMemoryGmailMessage, ChoosesTheBodyPartByWhatTheMessageHas) {
    InMemoryGmailMessageMessage htmlOnly = plainMessage();
    // With html alone there is no multipart/alternative around the body: the html part comes first
    // with partId "0" and the file follows with "1".
    htmlOnly.text = std::nullopt;
    htmlOnly.html = "<b>hi</b>";
    htmlOnly.files = {File{"a.txt", "text/plain", "abc", std::nullopt}};
    const json mixed = InMemoryGmail::messageObject(htmlOnly, "full")["payload"];
    EXPECT_EQ(mixed["parts"][0], InMemoryGmail::bodyPartObject("text/html", "<b>hi</b>", "0"));
    EXPECT_EQ(mixed["parts"][1]["partId"], "1");

    // A message with neither text nor html still gets a text/plain part, whose data is an empty
    // string rather than a missing key, so the decoder has something to decode.
    InMemoryGmailMessageMessage empty = plainMessage();
    empty.text = std::nullopt;
    const json payload = InMemoryGmail::messageObject(empty, "full")["payload"];
    EXPECT_EQ(payload["mimeType"], "text/plain");
    EXPECT_EQ(payload["body"], (json{{"size", 0}, {"data", ""}}));
    EXPECT_EQ(decoded(InMemoryGmail::messageObject(empty, "full")).payload->body->decodedData(), "");
}

TEST(InMemoryGmailMessage, BodyDataIsUnpaddedBase64URLOfTheUTF8Bytes) {
    // The size counts UTF-8 bytes, not characters: "Grüße" has five characters, but ü and ß take
    // two bytes each, which makes 7. Seven bytes need ten Base64 characters once the padding is
    // dropped. The last two cases hit the values 62 and 63, where the URL alphabet has "-" and
    // "_".
    const struct {
        const char* name;
        std::string content;
        std::int64_t size;
        std::string data;
    } cases[] = {
        {"non-ASCII counts bytes", "Grüße", 7, "R3LDvMOfZQ"},
        {"one filling character dropped", "é", 2, "w6k"},
        {"plus becomes minus", "~~~", 3, "fn5-"},
        {"slash becomes underscore", "???", 3, "Pz8_"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const json part = InMemoryGmail::bodyPartObject("text/plain", c.content, "0");
        EXPECT_EQ(part["body"]["size"], c.size);
        EXPECT_EQ(part["body"]["data"], c.data);
        InMemoryGmailMessageMessage message = plainMessage();
        message.text = c.content;
        // The way back is checked through a full message, so encoder and decoder must agree on the
        // alphabet and the missing padding.
        EXPECT_EQ(decoded(InMemoryGmail::messageObject(message, "full")).payload->body->decodedData(), c.content);
    }
}

}  // namespace
}  // namespace velmo
