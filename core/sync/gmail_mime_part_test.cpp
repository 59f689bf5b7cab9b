#include "core/sync/gmail_mime_part.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/content/parsed_body.hpp"
#include "core/gmail/gmail_wire.hpp"
#include "tools/source-tree/source_tree.hpp"

namespace velmo {
namespace {

MIMEPart gmailMimePartConverted(std::string_view json) { return mimePartFromGmail(decodeGmailRecord<GmailMessagePart>(json)); }

ParsedBody gmailMimePartParsed(std::string_view json) { return ParsedBody(gmailMimePartConverted(json)); }

std::string gmailMimePartFixture(const std::string& name) {
    std::ifstream file(sourceTreePath("testdata/mime/" + name), std::ios::binary);
    EXPECT_TRUE(file) << "missing fixture " << name;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(GmailMIMEPart, ConvertsEveryField) {
    const MIMEPart part = gmailMimePartConverted(R"({
        "partId": "", "mimeType": "Multipart/Mixed", "filename": "",
        "headers": [
            {"name": "Content-Type", "value": "multipart/mixed; boundary=\"b1\""},
            {"name": "X-Note", "value": "  kept\r\n as sent "},
            {"name": "content-type", "value": "text/plain"},
            {"name": "X-NOTE", "value": "later"}
        ],
        "body": {"size": 0},
        "parts": [
            {"partId": "0", "mimeType": "image/PNG", "filename": "a.png",
             "body": {"attachmentId": "ANGj-1", "size": 74, "data": "aW1hZ2UgYnl0ZXM"}},
            {}
        ]
    })");
    const MIMEPart expected{
        .partID = "",
        .mimeType = "multipart/mixed",
        .filename = "",
        .headers = {{"content-type", "multipart/mixed; boundary=\"b1\""}, {"x-note", "  kept\r\n as sent "}},
        .size = 0,
        .parts = {MIMEPart{.partID = "0", .mimeType = "image/png", .filename = "a.png",
                           .data = "image bytes", .remoteID = "ANGj-1", .size = 74},
                  MIMEPart{}},
    };
    EXPECT_EQ(part, expected);
}

TEST(GmailMIMEPart, DecodesBodyDataAsBase64URL) {
    const struct {
        const char* name;
        std::string data;
        std::optional<std::string> expected;
    } cases[] = {
        {"filling missing", "SGVsbG8", "Hello"},
        {"filling present", "SGVsbG8=", "Hello"},
        {"url alphabet", "-_8", "\xFB\xFF"},
        {"standard alphabet", "+/8=", "\xFB\xFF"},
        {"empty", "", ""},
        {"stray characters in whole groups are skipped", "SGVs\r\nbG8h\r\n", "Hello!"},
        {"a stray character that leaves a remainder of one", "SGVs bG8h", std::nullopt},
        {"a remainder of one", "SGVsb", std::nullopt},
        {"filling inside the text", "SGk=SGk=", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GmailMessagePart gmail{};
        gmail.body.emplace().data = c.data;
        EXPECT_EQ(mimePartFromGmail(gmail).data, c.expected);
    }
    GmailMessagePart withoutData{};
    withoutData.body.emplace().size = 3;
    EXPECT_EQ(mimePartFromGmail(withoutData).data, std::nullopt);
}

// A payload and what the body extraction should read from it. Body data in the payloads is the
// base64url of the text or bytes each case expects back.
struct BodyCase {
    const char* name;
    std::string payload;
    std::optional<std::string> text;
    std::optional<std::string> html;
    std::vector<ParsedAttachment> attachments;
    std::vector<PendingBodyPart> pendingParts{};
};

void expectBodies(const std::vector<BodyCase>& cases) {
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedBody body = gmailMimePartParsed(c.payload);
        EXPECT_EQ(body.text, c.text);
        EXPECT_EQ(body.html, c.html);
        EXPECT_EQ(body.attachments, c.attachments);
        EXPECT_EQ(body.pendingParts, c.pendingParts);
    }
}

TEST(GmailMIMEPart, ExtractsBodiesFromPayloads) {
    expectBodies({
        {"alternative, plain first",
         R"({"mimeType": "multipart/alternative", "parts": [
             {"mimeType": "text/plain", "body": {"data": "UGxhaW4"}},
             {"mimeType": "text/html", "body": {"data": "PHA-UmljaDwvcD4"}}]})",
         "Plain", "<p>Rich</p>", {}},
        {"alternative, html first",
         R"({"mimeType": "multipart/alternative", "parts": [
             {"mimeType": "text/html", "body": {"data": "PHA-UmljaDwvcD4"}},
             {"mimeType": "text/plain", "body": {"data": "UGxhaW4"}}]})",
         "Plain", "<p>Rich</p>", {}},
        {"alternative, the earlier of two of a kind",
         R"({"mimeType": "multipart/alternative", "parts": [
             {"mimeType": "text/plain", "body": {"data": "Rmlyc3Q"}},
             {"mimeType": "multipart/mixed", "parts": [
                 {"mimeType": "text/plain", "body": {"data": "U2Vjb25k"}},
                 {"partId": "1.1", "mimeType": "application/pdf", "filename": "kept.pdf",
                  "body": {"attachmentId": "att-2", "size": 5}}]}]})",
         "First", std::nullopt,
         {{.partID = "1.1", .filename = "kept.pdf", .mimeType = "application/pdf", .size = 5, .remoteID = "att-2"}}},
        {"related, cid in upper case",
         R"({"mimeType": "multipart/alternative", "parts": [
             {"mimeType": "text/plain", "body": {"data": "UGxhaW4"}},
             {"mimeType": "multipart/related", "parts": [
                 {"mimeType": "text/html", "body": {"data": "PGltZyBzcmM9IkNJRDpMT0dPMSI-"}},
                 {"partId": "1.1", "mimeType": "image/png", "filename": "",
                  "headers": [{"name": "Content-ID", "value": "<logo1>"}],
                  "body": {"attachmentId": "att-1", "size": 74}}]}]})",
         "Plain", R"(<img src="CID:LOGO1">)",
         {{.partID = "1.1", .mimeType = "image/png", .size = 74, .contentID = "logo1", .isInline = true,
           .remoteID = "att-1"}}},
        {"related, cid in mixed case",
         R"({"mimeType": "multipart/related", "parts": [
             {"mimeType": "text/html", "body": {"data": "PGltZyBzcmM9IkNpZDpMb2dvMSI-"}},
             {"partId": "1", "mimeType": "image/png",
              "headers": [{"name": "Content-ID", "value": "<logo1>"}],
              "body": {"attachmentId": "att-1"}}]})",
         std::nullopt, R"(<img src="Cid:Logo1">)",
         {{.partID = "1", .mimeType = "image/png", .contentID = "logo1", .isInline = true, .remoteID = "att-1"}}},
        {"related, image not referenced",
         R"({"mimeType": "multipart/related", "parts": [
             {"mimeType": "text/html", "body": {"data": "PHA-Tm8gcGljdHVyZTwvcD4"}},
             {"partId": "1", "mimeType": "image/png",
              "headers": [{"name": "Content-ID", "value": "<logo1>"}],
              "body": {"attachmentId": "att-1"}}]})",
         "No picture", "<p>No picture</p>",
         {{.partID = "1", .mimeType = "image/png", .contentID = "logo1", .remoteID = "att-1"}}},
        {"empty multipart", R"({"mimeType": "multipart/mixed"})", std::nullopt, std::nullopt, {}},
        {"tree of empty multiparts",
         R"({"mimeType": "multipart/mixed", "parts": [
             {"mimeType": "multipart/alternative", "parts": []},
             {"mimeType": "multipart/related", "parts": [{"mimeType": "multipart/mixed"}]}]})",
         std::nullopt, std::nullopt, {}},
        {"dropped parts",
         R"({"mimeType": "multipart/mixed", "parts": [
             {"mimeType": "text/plain", "body": {"size": 0, "data": ""}},
             {"mimeType": "text/plain", "body": {"data": "SGVsb"}},
             {"mimeType": "image/png", "filename": "",
              "headers": [{"name": "Content-ID", "value": "<x>"}], "body": {"size": 74}},
             {"mimeType": "application/pdf", "body": {"data": ""}}]})",
         std::nullopt, std::nullopt, {}},
        {"text parts inline and attached",
         R"({"mimeType": "multipart/mixed", "parts": [
             {"mimeType": "text/plain", "headers": [{"name": "Content-Disposition", "value": "INLINE"}],
              "body": {"data": "Qm9keQ"}},
             {"partId": "1", "mimeType": "text/plain", "filename": "notes.txt", "body": {"data": "Tm90ZXM"}},
             {"partId": "2", "mimeType": "text/html",
              "headers": [{"name": "Content-Disposition", "value": "Attachment; size=4"}],
              "body": {"data": "PGI-"}},
             {"partId": "3", "mimeType": "image/gif", "filename": "dot.gif",
              "headers": [{"name": "Content-Disposition", "value": "inline; filename=dot.gif"}],
              "body": {"attachmentId": "att-3", "size": 43}}]})",
         "Body", std::nullopt,
         {{.partID = "1", .filename = "notes.txt", .mimeType = "text/plain", .size = 5, .data = "Notes"},
          {.partID = "2", .mimeType = "text/html", .size = 3, .data = "<b>"},
          {.partID = "3", .filename = "dot.gif", .mimeType = "image/gif", .size = 43, .remoteID = "att-3"}}},
        {"sizes",
         R"({"mimeType": "multipart/mixed", "parts": [
             {"partId": "0", "mimeType": "application/zip", "filename": "a.zip", "body": {"data": "MDEyMzQ1Njc4OQ"}},
             {"partId": "1", "mimeType": "application/zip", "filename": "b.zip",
              "body": {"size": 999, "data": "MDEyMzQ1Njc4OQ"}},
             {"partId": "2", "mimeType": "application/zip", "filename": "c.zip", "body": {"attachmentId": "att-2"}}]})",
         std::nullopt, std::nullopt,
         {{.partID = "0", .filename = "a.zip", .mimeType = "application/zip", .size = 10, .data = "0123456789"},
          {.partID = "1", .filename = "b.zip", .mimeType = "application/zip", .size = 999, .data = "0123456789"},
          {.partID = "2", .filename = "c.zip", .mimeType = "application/zip", .remoteID = "att-2"}}},
        {"file names",
         R"({"mimeType": "multipart/mixed", "parts": [
             {"partId": "0", "mimeType": "application/pdf", "filename": "report.pdf", "body": {"attachmentId": "a0"}},
             {"partId": "1", "mimeType": "application/pdf", "filename": "=?UTF-8?B?w6TDtsO8LnBkZg==?=",
              "body": {"attachmentId": "a1"}},
             {"partId": "2", "mimeType": "application/pdf", "filename": "=?iso-8859-1?Q?caf=E9?= menu.pdf",
              "body": {"attachmentId": "a2"}},
             {"partId": "3", "mimeType": "", "filename": "", "body": {"attachmentId": "a3"}}]})",
         std::nullopt, std::nullopt,
         {{.partID = "0", .filename = "report.pdf", .mimeType = "application/pdf", .remoteID = "a0"},
          {.partID = "1", .filename = "äöü.pdf", .mimeType = "application/pdf", .remoteID = "a1"},
          {.partID = "2", .filename = "café menu.pdf", .mimeType = "application/pdf", .remoteID = "a2"},
          {.partID = "3", .mimeType = "application/octet-stream", .remoteID = "a3"}}},
        {"duplicate headers, the first wins",
         R"({"mimeType": "multipart/mixed", "parts": [
             {"mimeType": "text/plain",
              "headers": [{"name": "Content-Type", "value": "text/plain; charset=iso-8859-1"},
                          {"name": "CONTENT-TYPE", "value": "text/plain; charset=utf-8"},
                          {"name": "Content-Disposition", "value": "inline"},
                          {"name": "Content-Disposition", "value": "attachment"}],
              "body": {"data": "Y2Fm6Q"}},
             {"partId": "1", "mimeType": "image/png",
              "headers": [{"name": "content-id", "value": "<first>"}, {"name": "Content-ID", "value": "<second>"}],
              "body": {"attachmentId": "att-1"}}]})",
         "café", std::nullopt,
         {{.partID = "1", .mimeType = "image/png", .contentID = "first", .remoteID = "att-1"}}},
    });
}

// The first line of the header block above a message forwarded inline.
constexpr std::string_view kForwardMarker = "---------- Forwarded message ---------";

// A note with a message forwarded below it, as Gmail nests one: the forwarded message's own
// header fields and parts sit in the first child of its message part.
std::string noteForwarding(std::string_view mimeType, std::string_view filename, std::string_view body) {
    return R"({"mimeType": "multipart/mixed", "parts": [
        {"partId": "0", "mimeType": "multipart/alternative", "parts": [
            {"partId": "0.0", "mimeType": "text/plain", "body": {"data": "U2VlIHRoZSBub3RlIGJlbG93Lg"}},
            {"partId": "0.1", "mimeType": "text/html", "body": {"data": "PHA-U2VlIHRoZSBub3RlIGJlbG93LjwvcD4"}}]},
        {"partId": "1", "mimeType": ")" + std::string(mimeType) + R"(", "filename": ")" + std::string(filename) + R"(",
         "headers": [{"name": "Content-Type", "value": "message/rfc822"},
                     {"name": "Content-Disposition", "value": "attachment"}],
         "body": )" + std::string(body) + R"(,
         "parts": [
            {"partId": "1.0", "mimeType": "multipart/alternative",
             "headers": [{"name": "From", "value": "Bob <bob@example.com>"},
                         {"name": "Subject", "value": "=?UTF-8?Q?Caf=C3=A9?=\r\n =?UTF-8?Q?_minutes?="},
                         {"name": "Content-Type", "value": "multipart/alternative; boundary=b2"}],
             "parts": [
                {"partId": "1.0.0", "mimeType": "text/plain", "body": {"data": "TWludXRlcyBhdHRhY2hlZC4"}},
                {"partId": "1.0.1", "mimeType": "text/html", "body": {"data": "PHA-TWludXRlcyBhdHRhY2hlZC48L3A-"}}]}]}]})";
}

// A forwarded message is an attachment when Gmail lets it be fetched whole, and is shown after
// the note otherwise; a body part sent by reference is reported as content still to fetch.
TEST(GmailMIMEPart, ShowsForwardedMessagesAndBodiesSentByReference) {
    expectBodies({
        {"a forward with an attachment id is an attachment named by its subject",
         noteForwarding("message/rfc822", "", R"({"attachmentId": "att-fwd", "size": 2048})"), "See the note below.",
         "<p>See the note below.</p>",
         {{.partID = "1", .filename = "Café minutes.eml", .mimeType = "message/rfc822", .size = 2048,
           .remoteID = "att-fwd"}}},
        {"a forward with an attachment id and a file name",
         noteForwarding("message/global", "original.eml", R"({"attachmentId": "att-fwd", "size": 2048})"),
         "See the note below.", "<p>See the note below.</p>",
         {{.partID = "1", .filename = "original.eml", .mimeType = "message/global", .size = 2048,
           .remoteID = "att-fwd"}}},
        {"a forward without an attachment id is shown after the note",
         noteForwarding("message/rfc822", "", R"({"size": 2048})"),
         "See the note below.\n\n" + std::string(kForwardMarker) +
             "\nFrom: Bob <bob@example.com>\nSubject: Caf\u00e9 minutes\n\nMinutes attached.",
         "<p>See the note below.</p>\n<div>" + std::string(kForwardMarker) +
             "<br>From: Bob &lt;bob@example.com&gt;<br>Subject: Caf\u00e9 minutes</div>\n<p>Minutes attached.</p>",
         {}},
        {"a forward of nothing still shows that there was one",
         R"({"mimeType": "multipart/mixed", "parts": [
             {"partId": "0", "mimeType": "text/plain", "body": {"data": "U2VlIHRoZSBub3RlIGJlbG93Lg"}},
             {"partId": "1", "mimeType": "message/rfc822", "filename": "", "body": {"size": 0}}]})",
         "See the note below.", std::nullopt,
         {{.partID = "1", .filename = "Forwarded message.eml", .mimeType = "message/rfc822", .size = 0}}},
        {"a digest of three forwarded messages",
         R"({"mimeType": "multipart/mixed", "parts": [
             {"partId": "0", "mimeType": "text/plain", "body": {"data": "VG9kYXkncyBkaWdlc3Q"}},
             {"partId": "1", "mimeType": "multipart/digest", "parts": [
                 {"partId": "1.0", "mimeType": "message/rfc822", "body": {"size": 90}, "parts": [
                     {"partId": "1.0.0", "mimeType": "text/plain", "headers": [{"name": "Subject", "value": "One"}],
                      "body": {"data": "Rmlyc3Q"}}]},
                 {"partId": "1.1", "mimeType": "message/rfc822", "body": {"size": 91}, "parts": [
                     {"partId": "1.1.0", "mimeType": "text/plain", "headers": [{"name": "Subject", "value": "Two"}],
                      "body": {"data": "U2Vjb25k"}}]},
                 {"partId": "1.2", "mimeType": "message/rfc822", "body": {"size": 92}, "parts": [
                     {"partId": "1.2.0", "mimeType": "text/plain", "headers": [{"name": "Subject", "value": "Three"}],
                      "body": {"data": "VGhpcmQ"}}]}]}]})",
         "Today's digest\n\n" + std::string(kForwardMarker) + "\nSubject: One\n\nFirst\n\n" +
             std::string(kForwardMarker) + "\nSubject: Two\n\nSecond\n\n" + std::string(kForwardMarker) +
             "\nSubject: Three\n\nThird",
         std::nullopt, {}},
        {"a forwarded message holding an attachment lists it",
         R"({"mimeType": "multipart/mixed", "parts": [
             {"partId": "0", "mimeType": "text/plain", "body": {"data": "U2VlIHRoZSBub3RlIGJlbG93Lg"}},
             {"partId": "1", "mimeType": "message/rfc822", "filename": "", "body": {"size": 6000}, "parts": [
                 {"partId": "1.0", "mimeType": "multipart/mixed",
                  "headers": [{"name": "Subject", "value": "Invoice"}], "parts": [
                     {"partId": "1.0.0", "mimeType": "text/plain", "body": {"data": "SGVyZSBpcyB0aGUgaW52b2ljZS4"}},
                     {"partId": "1.0.1", "mimeType": "application/pdf", "filename": "invoice.pdf",
                      "body": {"attachmentId": "att-inv", "size": 5000}}]}]}]})",
         "See the note below.\n\n" + std::string(kForwardMarker) + "\nSubject: Invoice\n\nHere is the invoice.",
         std::nullopt,
         {{.partID = "1.0.1", .filename = "invoice.pdf", .mimeType = "application/pdf", .size = 5000,
           .remoteID = "att-inv"}}},
        {"a large html body by reference",
         R"({"mimeType": "multipart/alternative", "parts": [
             {"partId": "0", "mimeType": "text/plain", "body": {"data": "U2hvcnQgdGV4dA", "size": 10}},
             {"partId": "1", "mimeType": "text/html", "body": {"attachmentId": "att-html", "size": 250000}}]})",
         "Short text", std::nullopt, {},
         {{.partID = "1", .remoteID = "att-html", .mimeType = "text/html", .size = 250000}}},
        {"a body by reference in a forwarded message",
         R"({"mimeType": "multipart/mixed", "parts": [
             {"partId": "0", "mimeType": "text/plain", "body": {"data": "U2VlIHRoZSBub3RlIGJlbG93Lg"}},
             {"partId": "1", "mimeType": "message/rfc822", "filename": "", "body": {"size": 300000}, "parts": [
                 {"partId": "1.0", "mimeType": "text/html", "headers": [{"name": "Subject", "value": "Report"}],
                  "body": {"attachmentId": "att-report", "size": 290000}}]}]})",
         "See the note below.", "<div>" + std::string(kForwardMarker) + "<br>Subject: Report</div>", {},
         {{.partID = "1.0", .remoteID = "att-report", .mimeType = "text/html", .size = 290000}}},
        {"html still to fetch is the alternative chosen over a later one",
         R"({"mimeType": "multipart/alternative", "parts": [
             {"partId": "0", "mimeType": "text/html", "body": {"attachmentId": "att-html", "size": 250000}},
             {"partId": "1", "mimeType": "text/html", "body": {"data": "PHA-U2VlIHRoZSBub3RlIGJlbG93LjwvcD4"}}]})",
         std::nullopt, std::nullopt, {},
         {{.partID = "0", .remoteID = "att-html", .mimeType = "text/html", .size = 250000}}},
    });
}

TEST(GmailMIMEPart, ReadsANewsletterEndToEnd) {
    const MIMEPart root = gmailMimePartConverted(gmailMimePartFixture("newsletter-inline-image.json"));
    EXPECT_EQ(root.headers.at("from"), "Riverside Allotments <news@allotments.example>");

    const ParsedBody body(root);
    EXPECT_EQ(body.text,
              "RIVERSIDE ALLOTMENTS - NOVEMBER NEWS\n\n"
              "Harvest f\u00eate: Saturday 25 November, 11:00 at the caf\u00e9 by the main gate. "
              "Bring a dish to share.\n\n"
              "Seed swap: leave spare seed in the tin in the tool shed.\n\n"
              "The 2024 planting calendar is attached.\n\n"
              "Unsubscribe: https://allotments.example/unsubscribe?u=ann%40example.com\n");
    ASSERT_TRUE(body.html.has_value());
    EXPECT_TRUE(body.html->starts_with("<!DOCTYPE html>"));
    EXPECT_NE(body.html->find("<b>Harvest f\u00eate:</b> Saturday 25 November, 11:00 at the caf\u00e9 by the"),
              std::string::npos);
    const std::vector<ParsedAttachment> attachments = {
        {.partID = "0.1.1", .filename = "caf\u00e9-logo.png", .mimeType = "image/png", .size = 74,
         .contentID = "logo.7f3a@allotments.example", .isInline = true, .remoteID = "attachment-0.1.1"},
        {.partID = "1", .filename = "Planting calendar 2024 \u2013 Riverside.pdf", .mimeType = "application/pdf",
         .size = 125, .remoteID = "attachment-1"},
    };
    EXPECT_EQ(body.attachments, attachments);
}

// A Gmail part `levels` deep: multipart/mixed parents above a text/plain leaf.
GmailMessagePart gmailNested(std::size_t levels) {
    GmailMessagePart tree{};
    tree.mimeType = "text/plain";
    tree.body.emplace().data = "ZGVlcA";
    for (std::size_t level = 1; level < levels; ++level) {
        GmailMessagePart parent{};
        parent.mimeType = "multipart/mixed";
        parent.parts.emplace().push_back(std::move(tree));
        tree = std::move(parent);
    }
    return tree;
}

std::size_t depth(const MIMEPart& part) {
    std::size_t deepest = 0;
    for (const MIMEPart& child : part.parts) deepest = std::max(deepest, depth(child));
    return deepest + 1;
}

TEST(GmailMIMEPart, LeavesOutLevelsBelowTheMaximumDepth) {
    const struct {
        const char* name;
        std::size_t levels;
        std::size_t convertedDepth;
        std::optional<std::string> text;
    } cases[] = {
        {"at the last level kept", MIMEPart::kMaximumDepth, MIMEPart::kMaximumDepth, "deep"},
        {"one level further", MIMEPart::kMaximumDepth + 1, MIMEPart::kMaximumDepth, std::nullopt},
        {"ten thousand levels", 10'000, MIMEPart::kMaximumDepth, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MIMEPart part = mimePartFromGmail(gmailNested(c.levels));
        EXPECT_EQ(depth(part), c.convertedDepth);
        EXPECT_EQ(ParsedBody(part).text, c.text);
    }
}

}  // namespace
}  // namespace velmo
