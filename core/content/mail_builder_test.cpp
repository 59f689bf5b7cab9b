/*
 * Checks the bytes MailBuilder produces for an OutgoingMail, the encoding it picks for the text,
 * how it fails on attachments, and its size estimate. Tests start from lunchMail or receiptMail,
 * change a few fields and build in a fixed time zone, often with a fixed boundary so that whole
 * messages can be compared. Many then pass the result to expectReceivedAsSent, which has an
 * independent reader parse it and compares that reading with the mail. Attachment bytes come from
 * a map through inMemory, or from real temporary files in the AttachmentFiles fixture.
 */
#include "core/content/mail_builder.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/content/detail/mail_readers.hpp"
#include "core/content/disposition_notification.hpp"
#include "core/content/mail_build_error.hpp"
#include "core/content/outgoing_mail.hpp"
#include "core/content/time_zone.hpp"
#include "platform/text/repeated_text.hpp"

namespace velmo {
namespace {

using nlohmann::json;
using Files = std::map<std::string, std::string>;  // attachment file name -> bytes

// A fixed offset keeps the expected Date independent of the zone of the machine: 08:03:07 UTC from
// sentAt is written as 09:03:07 +0100.
const TimeZone kMailBuilderZone = TimeZone::fixed(std::chrono::hours(1));

// Mon, 5 Jan 2026 08:03:07 UTC.
std::chrono::sys_time<std::chrono::milliseconds> sentAt() {
    using namespace std::chrono;
    return sys_days(year(2026) / January / 5) + hours(8) + minutes(3) + seconds(7);
}

// The baseline for the tests here. kLunchHeaders spells out the headers this mail produces, so a
// change to the addresses, subject, date or ID has to be made in both places, and in the tests
// that write the same values out again.
OutgoingMail lunchMail() {
    return OutgoingMail{.messageID = "<m1@example.com>",
                        .date = sentAt(),
                        .from = {"Zoe Hart", "zoe@example.com"},
                        .to = {{std::nullopt, "ann@example.com"}},
                        .subject = "Lunch",
                        .text = "See you at noon.\n"};
}

// Stops after MIME-Version because the content headers depend on the body: tests append either
// kTextHeaders7bit or a multipart Content-Type. The order of the lines matters, since the result
// is compared byte for byte.
const std::string kLunchHeaders =
    "From: Zoe Hart <zoe@example.com>\r\n"
    "To: ann@example.com\r\n"
    "Subject: Lunch\r\n"
    "Date: Mon, 5 Jan 2026 09:03:07 +0100\r\n"
    "Message-ID: <m1@example.com>\r\n"
    "MIME-Version: 1.0\r\n";

const std::string kTextHeaders7bit =
    "Content-Type: text/plain; charset=utf-8; format=flowed\r\n"
    "Content-Transfer-Encoding: 7bit\r\n";

// Gives build a reader that looks up bytes by file name and ignores the path, which is why tests
// can use paths such as "/unused". The closure owns the map, so it may outlive the caller's copy.
// A name that is not in the map throws from at(), so a wrong lookup fails the test instead of
// giving empty data.
MailBuilder::AttachmentData inMemory(Files files) {
    return [files = std::move(files)](const OutgoingAttachment& attachment) { return files.at(attachment.filename); };
}

// The header fields of a message, folded lines joined back into one.
std::vector<std::string> headerFields(const std::string& message) {
    // The cut falls before the blank line, so the last field has no line break of its own. Without
    // a blank line find gives npos and the whole string counts as the head.
    const std::string head = message.substr(0, message.find("\r\n\r\n"));
    std::vector<std::string> fields;
    std::size_t start = 0;
    // When the last line has been read, end is head.size() and start moves two past it, which ends
    // the loop. Because of <=, an empty head gives one empty field and not an empty list.
    while (start <= head.size()) {
        std::size_t end = head.find("\r\n", start);
        if (end == std::string::npos) end = head.size();
        const std::string line = head.substr(start, end - start);
        // A continuation line keeps its leading space and loses only the CRLF, so "a;" followed by
        // " b" becomes "a; b". Only a space marks a continuation here, not a tab.
        if (line.starts_with(" ") && !fields.empty()) {
            fields.back() += line;
        } else {
            fields.push_back(line);
        }
        start = end + 2;
    }
    return fields;
}

std::vector<std::string> fieldNames(const std::string& message) {
    std::vector<std::string> names;
    // A line without a colon is returned whole, since substr accepts npos as its length; a stray
    // line therefore shows up in the list of names and fails the comparison.
    for (const std::string& field : headerFields(message)) names.push_back(field.substr(0, field.find(':')));
    return names;
}

// Changes only A to Z. The bytes of non-ASCII UTF-8 letters pass through untouched, and the result
// does not depend on the locale.
std::string lowercasedASCII(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The value of the boundary parameter, empty when there is none.
std::string boundaryOf(const std::string& message) {
    // Takes the first match in the whole message, which is the top-level Content-Type as long as
    // no earlier header holds the same text. The opening quote is part of the marker, so an
    // unquoted boundary counts as none.
    const std::string marker = "boundary=\"";
    const std::size_t start = message.find(marker);
    if (start == std::string::npos) return "";
    const std::size_t from = start + marker.size();
    return message.substr(from, message.find('"', from) - from);
}

// "velmo-" and a version 4 UUID in lower case: 8-4-4-4-12 hex digits, version 4, variant 10.
bool isFreshBoundary(const std::string& boundary) {
    // 42 is 6 bytes for "velmo-" plus 36 for the UUID. Checking the length first also keeps the
    // fixed positions 14 and 19 below within the string.
    if (boundary.size() != 42 || !boundary.starts_with("velmo-")) return false;
    const std::string uuid = boundary.substr(6);
    for (std::size_t i = 0; i < uuid.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // Comparing the two conditions catches both errors at once: a dash where a digit belongs,
        // and a digit where a dash belongs.
        if (dash != (uuid[i] == '-')) return false;
        if (!dash && std::string_view("0123456789abcdef").find(uuid[i]) == std::string_view::npos) return false;
    }
    // Position 14 opens the third group and holds the version. Position 19 opens the fourth group,
    // and its top two bits must be 10, which leaves the hex digits 8, 9, a and b.
    return uuid[14] == '4' && std::string_view("89ab").find(uuid[19]) != std::string_view::npos;
}

// Lets two builds with different random boundaries be compared as equal strings. The boundary must
// not be empty: an empty string is found at each position, so the search would not end.
std::string withBoundaryReplaced(std::string message, const std::string& boundary) {
    // The replacement is one byte long, so at + 1 is the first byte after it and the search goes
    // on without skipping text.
    for (std::size_t at = message.find(boundary); at != std::string::npos; at = message.find(boundary, at + 1)) {
        message.replace(at, boundary.size(), "B");
    }
    return message;
}

// Puts addresses in the form the reader's JSON has them: null for a field that is absent,
// otherwise a list of objects with email and name, where a missing name is an empty string.
json receivedAddresses(const std::vector<MailAddress>& addresses) {
    if (addresses.empty()) return nullptr;
    json list = json::array();
    for (const MailAddress& address : addresses) {
        // A name that only repeats the address is left out when writing.
        const std::string name = address.name.value_or("");
        const bool written = !name.empty() && lowercasedASCII(name) != lowercasedASCII(address.email);
        list.push_back({{"email", address.email}, {"name", written ? name : ""}});
    }
    return list;
}

// The text as a reader shows it: one kind of line break, none at the end.
std::string readerText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops only the CR of a CRLF pair, and the LF then supplies the break. A lone CR becomes
        // LF on the next line, so "a\r\nb\rc" gives "a\nb\nc". The bounds check lets a CR at the
        // very end count as a lone one.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i] == '\r' ? '\n' : text[i];
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Reads the message with Python's email package through tools/parse_mail.py. Without python3
// the test is marked skipped and `parsed` stays empty; checks already made still count.
void mailBuilderParseWithPython(const std::string& message, std::optional<json>& parsed) {
    // The result goes through a reference because GTEST_SKIP returns from the function it stands
    // in, which must be void. It leaves only this helper, not the test that called it, so callers
    // have to look at parsed before they use it.
    parsed = detail::readMail(detail::MailReader::pythonDefault, message);
    if (!parsed) GTEST_SKIP() << "python3 is not installed";
}

// What a receiver reads from the built message is what the mail said.
void expectReceivedAsSent(const std::string& message, const OutgoingMail& mail, const Files& files = {}) {
    // Compares what the reader reports with values worked out from the mail itself, not from the
    // message text. The files map must hold the bytes of each attachment of an ordinary mail, or
    // at() throws. The date, In-Reply-To and References are not compared here.
    std::optional<json> parsed;
    mailBuilderParseWithPython(message, parsed);
    if (!parsed) return;
    const json& got = *parsed;
    // Adds the whole parsed JSON to the output of a failed check below, so the cause can be seen
    // without running the reader by hand.
    SCOPED_TRACE(got.dump());
    EXPECT_EQ(got["defects"], json::array());
    EXPECT_EQ(got["from"], receivedAddresses({mail.from}));
    EXPECT_EQ(got["reply_to"], receivedAddresses(mail.replyTo.value_or(std::vector<MailAddress>{})));
    EXPECT_EQ(got["to"], receivedAddresses(mail.to));
    EXPECT_EQ(got["cc"], receivedAddresses(mail.cc));
    EXPECT_EQ(got["bcc"], receivedAddresses(mail.bcc));
    EXPECT_EQ(got["subject"], mail.subject);
    EXPECT_EQ(got["message_id"], mail.messageID);
    // Uses plainText() and not mail.text, since the message body also contains the quoted mail.
    // Both sides need the same form of line breaks, which readerText gives to the expected side.
    EXPECT_EQ(got["text"], readerText(mail.plainText()));
    // A read receipt must not itself ask for a receipt, so the request is expected only when the
    // mail carries no disposition, even if the flag is true.
    const bool asksForReceipt = mail.requestsReadReceipt.value_or(false) && !mail.disposition;
    EXPECT_EQ(got["disposition_notification_to"], asksForReceipt ? receivedAddresses({mail.from}) : json(nullptr));

    // Stays an empty array for a report, so a report that carried one of the mail's attachments
    // would fail the last comparison.
    json attachments = json::array();
    if (mail.disposition) {
        EXPECT_EQ(got["content_type"], "multipart/report");
        EXPECT_EQ(got["report_type"], "disposition-notification");
        json fields = json::array();
        for (const std::string& field : mail.disposition->reportFields()) {
            const std::size_t colon = field.find(": ");
            // Two plain strings in braces become a JSON array of two, not an object, so the
            // expected fields are an ordered list of name and value pairs.
            fields.push_back({field.substr(0, colon), field.substr(colon + 2)});
        }
        EXPECT_EQ(got["report_fields"], fields);
    } else {
        EXPECT_EQ(got["content_type"], mail.attachments.empty() ? "text/plain" : "multipart/mixed");
        for (const OutgoingAttachment& attachment : mail.attachments) {
            // The type is the resolved one, so an attachment without a given type is compared with
            // the type derived for it. The bytes travel as hex because JSON strings cannot carry
            // arbitrary binary data.
            attachments.push_back({{"filename", attachment.filename},
                                   {"content_type", attachment.resolvedMIMEType()},
                                   {"data_hex", detail::hexOf(files.at(attachment.filename))}});
        }
    }
    EXPECT_EQ(got["attachments"], attachments);
}

TEST(MailBuilder, WritesASinglePartMessage) {
    const OutgoingMail mail = lunchMail();
    const std::string message = MailBuilder::build(mail, kMailBuilderZone);
    // The mail's text ends in a bare LF and the body in exactly one CRLF: the line break is
    // converted, not added to.
    EXPECT_EQ(message, kLunchHeaders + kTextHeaders7bit + "\r\nSee you at noon.\r\n");
    expectReceivedAsSent(message, mail);

    // The date is read separately because expectReceivedAsSent does not compare it. The reader has
    // to get back the local time together with its offset, not just the same instant.
    std::optional<json> parsed;
    mailBuilderParseWithPython(message, parsed);
    if (parsed) {
        EXPECT_EQ((*parsed)["date"], "2026-01-05T09:03:07+01:00");
    }
}

// Fills the optional headers at once to fix their order. The values are picked to need different
// treatment: a non-ASCII word is encoded while the plain word beside it is not, a comma in a name
// forces quotes, and a name that repeats its address disappears.
TEST(MailBuilder, WritesEveryHeaderInItsPlace) {
    OutgoingMail mail = lunchMail();
    mail.from = {"Zoë Hart", "zoe@example.com"};
    mail.replyTo = std::vector<MailAddress>{{"Desk, Front", "desk@example.com"}};
    mail.to = {{"Ann Lee", "ann@example.com"}, {std::nullopt, "bob@example.com"}, {"Cleo", "cleo@example.com"},
               {"Dan Ortiz-Whitfield", "dan.ortiz-whitfield@example.com"}};
    mail.cc = {{"CC@example.com", "cc@example.com"}};
    mail.bcc = {{std::nullopt, "secret@example.com"}};
    mail.subject = "Lunch on Thursday at the new place near the station, if the weather holds up";
    mail.inReplyTo = "<p1@example.com>";
    mail.references = {"<o1@example.com>", "<p1@example.com>"};
    mail.requestsReadReceipt = true;
    const std::string message = MailBuilder::build(mail, kMailBuilderZone);

    EXPECT_THAT(fieldNames(message),
                ::testing::ElementsAre("From", "Reply-To", "To", "Cc", "Bcc", "Subject", "Date", "Message-ID",
                                       "In-Reply-To", "References", "Disposition-Notification-To", "MIME-Version",
                                       "Content-Type", "Content-Transfer-Encoding"));
    // To and Subject are not listed, because they are long enough to be folded; the loop below
    // checks their line lengths and the reader checks their content.
    EXPECT_THAT(headerFields(message),
                ::testing::IsSupersetOf({"From: =?UTF-8?B?Wm/Dqw==?= Hart <zoe@example.com>",
                                         "Reply-To: \"Desk, Front\" <desk@example.com>",
                                         "Cc: cc@example.com", "Bcc: secret@example.com",
                                         "In-Reply-To: <p1@example.com>",
                                         "References: <o1@example.com> <p1@example.com>",
                                         "Disposition-Notification-To: =?UTF-8?B?Wm/Dqw==?= Hart <zoe@example.com>"}));
    // The long To and Subject fields are folded, and every physical line stays below 79 bytes.
    const std::string head = message.substr(0, message.find("\r\n\r\n") + 2);
    EXPECT_NE(head.find("\r\n "), std::string::npos);
    for (std::size_t start = 0, end; (end = head.find("\r\n", start)) != std::string::npos; start = end + 2) {
        EXPECT_LT(end - start, 79u) << head.substr(start, end - start);
    }
    expectReceivedAsSent(message, mail);
}

TEST(MailBuilder, WritesOptionalHeadersOnlyWhenTheyHaveAValue) {
    const std::string from = "From: Zoe Hart <zoe@example.com>", to = "To: ann@example.com",
                      subject = "Subject: Lunch", date = "Date: Mon, 5 Jan 2026 09:03:07 +0100",
                      id = "Message-ID: <m1@example.com>", version = "MIME-Version: 1.0",
                      type = "Content-Type: text/plain; charset=utf-8; format=flowed",
                      encoding = "Content-Transfer-Encoding: 7bit";
    // Each case lists the complete fields in order, so an extra field fails as surely as a missing
    // one. The long IDs sit just past the 998 bytes allowed in a line: "In-Reply-To: " is 13 bytes
    // and the ID 986, together 999. The long reference is 998 bytes, and the space that starts a
    // folded line makes it 999 even on a line of its own; only that reference is dropped, and the
    // short one stays.
    const struct {
        const char* name;
        std::function<void(OutgoingMail&)> change;
        std::vector<std::string> fields;
    } cases[] = {
        {"an empty reply-to list writes no Reply-To", [](OutgoingMail& m) { m.replyTo = std::vector<MailAddress>{}; },
         {from, to, subject, date, id, version, type, encoding}},
        {"an empty in-reply-to writes nothing", [](OutgoingMail& m) { m.inReplyTo = ""; },
         {from, to, subject, date, id, version, type, encoding}},
        {"an in-reply-to of spaces is written, empty", [](OutgoingMail& m) { m.inReplyTo = "   "; },
         {from, to, subject, date, id, "In-Reply-To: ", version, type, encoding}},
        {"no receipt request when it is false", [](OutgoingMail& m) { m.requestsReadReceipt = false; },
         {from, to, subject, date, id, version, type, encoding}},
        {"an empty subject leaves the field empty", [](OutgoingMail& m) { m.subject = ""; },
         {from, to, "Subject:", date, id, version, type, encoding}},
        {"an in-reply-to too long for any line is left out",
         [](OutgoingMail& m) { m.inReplyTo = "<" + std::string(984, 'i') + ">"; },
         {from, to, subject, date, id, version, type, encoding}},
        {"references too long for any line are left out",
         [](OutgoingMail& m) { m.references = {"<" + std::string(996, 'i') + ">", "<r@x>"}; },
         {from, to, subject, date, id, "References: <r@x>", version, type, encoding}},
        {"only Bcc receivers write no To",
         [](OutgoingMail& m) {
             // The copy has to come before the clear, or Bcc would be empty too.
             m.bcc = m.to;
             m.to.clear();
         },
         {from, "Bcc: ann@example.com", subject, date, id, version, type, encoding}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new mail for each case, so changes do not add up from one case to the next.
        OutgoingMail mail = lunchMail();
        c.change(mail);
        const std::string message = MailBuilder::build(mail, kMailBuilderZone);
        EXPECT_EQ(headerFields(message), c.fields);
        expectReceivedAsSent(message, mail);
    }
}

// Line breaks inside a value would otherwise start a new header field. The four values cover CRLF,
// a lone LF and a lone CR, in fields written in different ways.
TEST(MailBuilder, CleansHeaderValuesSoNoFieldCanBeAdded) {
    OutgoingMail mail = lunchMail();
    mail.subject = "Lunch\r\nBcc: eve@example.com";
    mail.messageID = "<m1@example.com>\r\nX-Injected: 1";
    mail.inReplyTo = "<p1@example.com>\nX-Injected: 2";
    mail.from.name = "Zoe\rHart";
    const std::string message = MailBuilder::build(mail, kMailBuilderZone);
    EXPECT_THAT(fieldNames(message), ::testing::ElementsAre("From", "To", "Subject", "Date", "Message-ID",
                                                            "In-Reply-To", "MIME-Version", "Content-Type",
                                                            "Content-Transfer-Encoding"));
    // CR and LF each become one space, hence the two spaces before "X-Injected"; the text stays as
    // part of the value.
    EXPECT_THAT(headerFields(message), ::testing::Contains("Message-ID: <m1@example.com>  X-Injected: 1"));

    std::optional<json> parsed;
    // expectReceivedAsSent does not fit here: the values read differ from the ones put in, and one
    // defect is expected.
    mailBuilderParseWithPython(message, parsed);
    if (!parsed) return;
    EXPECT_EQ((*parsed)["subject"], "Lunch Bcc: eve@example.com");
    EXPECT_EQ((*parsed)["bcc"], nullptr);
    EXPECT_EQ((*parsed)["from"], receivedAddresses({{"Zoe Hart", "zoe@example.com"}}));
    // The cleaned Message-ID is no valid msg-id any more, and the reader says so; no field was added.
    EXPECT_EQ((*parsed)["defects"], json::array({"Message-ID: InvalidHeaderDefect"}));
}

TEST(MailBuilder, ChoosesSevenBitOnlyForShortASCIILines) {
    // 78 and 79 bytes are the two sides of the limit for a line in 7bit. A word has no space to
    // wrap at, so its length alone decides.
    const std::string longest7bit(78, 'x');
    const std::string tooLong(79, 'x');
    // 91 characters, longer than a 7bit line may be, but with spaces to wrap at. It therefore
    // stays 7bit, unlike the single word of 79 bytes.
    const std::string paragraph =
        "We could meet at the usual place near the station, or somewhere quieter if you prefer that.";
    // The choice is made for the whole body, never per line. In quoted-printable the word of 79
    // bytes becomes 75 letters and a "=", which fills the 76 characters allowed, and the other 4
    // letters follow. The "=" in the café case is written =3D only because the é forced that
    // encoding. In flowed text a space before the line break marks a soft break, so it must
    // survive at the end of the wrapped line. The NUL case gives its length, since a plain literal
    // would end at the NUL.
    const struct {
        const char* name;
        std::string text;
        std::optional<QuotedMail> quote;
        std::string encoding;
        std::string body;
    } cases[] = {
        {"short ASCII lines", "Hi Ann,\n\nSee you.\n", std::nullopt, "7bit", "Hi Ann,\r\n\r\nSee you.\r\n"},
        {"a word of 78 bytes", longest7bit, std::nullopt, "7bit", longest7bit + "\r\n"},
        {"a word of 79 bytes switches the whole body", "ok\n" + tooLong, std::nullopt, "quoted-printable",
         "ok\r\n" + std::string(75, 'x') + "=\r\nxxxx\r\n"},
        {"one non-ASCII letter switches the whole body", "Hi\ncaf\u00e9 = bar", std::nullopt, "quoted-printable",
         "Hi\r\ncaf=C3=A9 =3D bar\r\n"},
        // RFC 2045 section 2.7: no NUL in 7bit data.
        {"a NUL byte switches the whole body", std::string("Hi\nA\0B", 6), std::nullopt, "quoted-printable",
         "Hi\r\nA=00B\r\n"},
        {"a long paragraph is wrapped with soft breaks", paragraph, std::nullopt, "7bit",
         "We could meet at the usual place near the station, or somewhere \r\nquieter if you prefer that.\r\n"},
        {"trailing blank lines end in one line break", "Hi\n\n\n\n", std::nullopt, "7bit", "Hi\r\n"},
        {"a closing signature separator keeps its space", "Hi\n-- \n", std::nullopt, "7bit", "Hi\r\n-- \r\n"},
        {"carriage returns become line breaks", "a\r\nb\rc", std::nullopt, "7bit", "a\r\nb\r\nc\r\n"},
        {"a line starting with From is stuffed", "From here on", std::nullopt, "7bit", " From here on\r\n"},
        {"the quote goes below the text", "Yes.\n", QuotedMail{"Ann wrote:", "Lunch?"}, "7bit",
         "Yes.\r\n\r\nAnn wrote:\r\n> Lunch?\r\n"},
        {"no text and no quote give an empty body", "", std::nullopt, "7bit", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutgoingMail mail = lunchMail();
        mail.text = c.text;
        mail.quote = c.quote;
        // The part is checked alone first and then as the end of the built message, so a failure
        // shows whether the text or the assembly around it is wrong.
        const MailBuilder::TextPart part = MailBuilder::textPart(mail);
        EXPECT_EQ(part, (MailBuilder::TextPart{{"Content-Type: text/plain; charset=utf-8; format=flowed",
                                                "Content-Transfer-Encoding: " + c.encoding},
                                               c.body}));
        const std::string message = MailBuilder::build(mail, kMailBuilderZone);
        EXPECT_TRUE(message.ends_with("Content-Transfer-Encoding: " + c.encoding + "\r\n\r\n" + c.body));
        expectReceivedAsSent(message, mail);
    }
}

// A given boundary makes the complete output predictable. The paths do not matter, as the bytes
// come from the reader passed in, and the unknown extension without a type falls back to
// application/octet-stream.
TEST(MailBuilder, WritesMultipartMixedWithBase64Attachments) {
    OutgoingMail mail = lunchMail();
    mail.attachments = {{"a.unknownext", "/unused/a", std::nullopt}, {"empty.pdf", "/unused/e", "application/pdf"}};
    // The text is 57 bytes long, which base64 turns into exactly one line of 76 characters. The
    // empty file checks the other end: its part has no body line, and the closing delimiter comes
    // straight after the blank line.
    const Files files{{"a.unknownext", "The quick brown fox jumps over the lazy dog. 0123456789AB"},
                      {"empty.pdf", ""}};
    const std::string message = MailBuilder::build(mail, kMailBuilderZone, "B1", inMemory(files));
    EXPECT_EQ(message, kLunchHeaders +
                           "Content-Type: multipart/mixed; boundary=\"B1\"\r\n"
                           "\r\n"
                           "--B1\r\n" +
                           kTextHeaders7bit +
                           "\r\n"
                           "See you at noon.\r\n"
                           "--B1\r\n"
                           "Content-Type: application/octet-stream; name=\"a.unknownext\"\r\n"
                           "Content-Disposition: attachment; filename=\"a.unknownext\"\r\n"
                           "Content-Transfer-Encoding: base64\r\n"
                           "\r\n"
                           "VGhlIHF1aWNrIGJyb3duIGZveCBqdW1wcyBvdmVyIHRoZSBsYXp5IGRvZy4gMDEyMzQ1Njc4OUFC\r\n"
                           "--B1\r\n"
                           "Content-Type: application/pdf; name=\"empty.pdf\"\r\n"
                           "Content-Disposition: attachment; filename=\"empty.pdf\"\r\n"
                           "Content-Transfer-Encoding: base64\r\n"
                           "\r\n"
                           "--B1--\r\n");
    expectReceivedAsSent(message, mail, files);
}

TEST(MailBuilder, BreaksBase64After76Characters) {
    // Base64 writes 4 characters for 3 bytes, so 57 bytes fill a line of 76. The sizes lie at and
    // just past that edge: 58 bytes give a full line and 4 more characters for the last byte, and
    // 114 bytes must not leave an empty third line.
    const struct {
        std::size_t size;
        std::vector<std::size_t> lineLengths;
    } cases[] = {{1, {4}}, {57, {76}}, {58, {76, 4}}, {114, {76, 76}}, {115, {76, 76, 4}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::string bytes;
        // 37 is odd, so the values do not repeat within 256 steps. The data starts 11, 48, 85 and
        // includes bytes above 127.
        for (std::size_t i = 0; i < c.size; ++i) bytes += static_cast<char>((i * 37 + 11) % 256);
        OutgoingMail mail = lunchMail();
        mail.text.clear();
        mail.attachments = {{"data.bin", "/unused", "application/octet-stream"}};
        const std::string message = MailBuilder::build(mail, kMailBuilderZone, "B1", inMemory({{"data.bin", bytes}}));

        // The text part is empty and 7bit, so this marker occurs only in the attachment's headers.
        const std::string marker = "Content-Transfer-Encoding: base64\r\n\r\n";
        const std::size_t start = message.find(marker) + marker.size();
        const std::size_t end = message.find("--B1--\r\n", start);
        // The closing delimiter with its CRLF is 8 bytes long and must end the message. This has
        // to be an ASSERT, because the loop below relies on end as its limit.
        ASSERT_EQ(end + 8, message.size());
        std::vector<std::size_t> lengths;
        for (std::size_t at = start, lineEnd; at < end; at = lineEnd + 2) {
            lineEnd = message.find("\r\n", at);
            lengths.push_back(lineEnd - at);
        }
        EXPECT_EQ(lengths, c.lineLengths);
        expectReceivedAsSent(message, mail, {{"data.bin", bytes}});
    }
}

TEST(MailBuilder, NamesANonASCIIAttachmentInTheRFC2231Form) {
    OutgoingMail mail = lunchMail();
    mail.attachments = {{"\u00dcbersicht M\u00e4rz.pdf", "/unused", std::nullopt}};
    const Files files{{mail.attachments[0].filename, "%PDF-1.4\n"}};
    const std::string message = MailBuilder::build(mail, kMailBuilderZone, "B1", inMemory(files));
    // Skipping the 6 bytes of "--B1" and its CRLF leaves text that starts with the part's headers,
    // so headerFields can read the part as if it were a message. Both headers carry the name in
    // percent-encoded UTF-8: Ü is %C3%9C, ä is %C3%A4, and the space is %20.
    EXPECT_THAT(headerFields(message.substr(message.find("--B1\r\nContent-Type: application/pdf") + 6)),
                ::testing::ElementsAre("Content-Type: application/pdf; name*=UTF-8''%C3%9Cbersicht%20M%C3%A4rz.pdf",
                                       "Content-Disposition: attachment; filename*=UTF-8''%C3%9Cbersicht%20M%C3%A4rz.pdf",
                                       "Content-Transfer-Encoding: base64"));
    expectReceivedAsSent(message, mail, files);
}

// nullopt for the boundary makes build draw one. Two builds of the same mail must differ in the
// boundary and in nothing else, so a second source of randomness or of the current time would fail
// here.
TEST(MailBuilder, DrawsAFreshVersion4UUIDBoundaryForEachBuild) {
    OutgoingMail mail = lunchMail();
    mail.attachments = {{"a.txt", "/unused", std::nullopt}};
    const Files files{{"a.txt", "hello\n"}};
    const std::string first = MailBuilder::build(mail, kMailBuilderZone, std::nullopt, inMemory(files));
    const std::string second = MailBuilder::build(mail, kMailBuilderZone, std::nullopt, inMemory(files));
    EXPECT_TRUE(isFreshBoundary(boundaryOf(first))) << boundaryOf(first);
    EXPECT_TRUE(isFreshBoundary(boundaryOf(second))) << boundaryOf(second);
    EXPECT_NE(boundaryOf(first), boundaryOf(second));
    // Apart from the boundary, the two builds are the same message.
    EXPECT_EQ(withBoundaryReplaced(first, boundaryOf(first)), withBoundaryReplaced(second, boundaryOf(second)));
    expectReceivedAsSent(first, mail, files);
}

// Gives each test a new directory of its own and removes it with its contents afterwards, so tests
// can run side by side and do not see each other's files.
class AttachmentFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmo-attachments-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs a writable string.
        // directory_ is set only after it succeeds; TearDown also runs after a failed SetUp and
        // then does not get the unfilled pattern.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    OutgoingAttachment file(const std::string& filename, const std::string& bytes) {
        const std::string path = (directory_ / filename).string();
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file, so it is complete before the attachment is returned. Binary mode keeps line
        // breaks as they are.
        std::ofstream(path, std::ios::binary) << bytes;
        return {filename, path, std::nullopt};
    }
    // Names a path inside the directory without creating anything there, so it cannot match a file
    // left by something else.
    OutgoingAttachment missing(const std::string& filename) { return {filename, (directory_ / filename).string(), {}}; }

    std::filesystem::path directory_;
};

TEST_F(AttachmentFiles, ReadsTheWholeFileByDefault) {
    // The length is passed because a literal that begins with NUL would otherwise give an empty
    // string. NUL, 0xFF and CRLF show whether bytes are changed on the way, and the long tail
    // shows whether reading stops early.
    const std::string bytes = std::string("\x00\xff\r\n=binary", 10) + std::string(100000, 'z');
    OutgoingMail mail = lunchMail();
    mail.attachments = {file("photo.jpg", bytes), file("empty.txt", "")};
    EXPECT_EQ(MailBuilder::readAttachmentFile(mail.attachments[0]), bytes);
    // With no reader given, build reads the files from their paths, which is what this test is
    // about.
    const std::string message = MailBuilder::build(mail, kMailBuilderZone, "B1");
    expectReceivedAsSent(message, mail, {{"photo.jpg", bytes}, {"empty.txt", ""}});
}

TEST_F(AttachmentFiles, FailsWithTheFirstAttachmentThatCannotBeRead) {
    // A path that exists but has no bytes to read; a check for existence alone would let it
    // through.
    const std::filesystem::path folder = directory_ / "folder.zip";
    std::filesystem::create_directory(folder);
    // In the first case two files are missing and the earlier one must be reported, so the order
    // of the attachments decides. Building the table already creates a.txt on disk.
    const struct {
        const char* name;
        std::vector<OutgoingAttachment> attachments;
        std::string reported;
    } cases[] = {
        {"a missing second file", {file("a.txt", "a"), missing("b.txt"), missing("c.txt")}, "b.txt"},
        {"a folder is not a file", {{"folder.zip", folder.string(), std::nullopt}}, "folder.zip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutgoingMail mail = lunchMail();
        mail.attachments = c.attachments;
        // A catch block is used in place of EXPECT_THROW because the error's value is compared
        // too: its case and the file name it carries. If nothing is thrown, ADD_FAILURE reports
        // it.
        try {
            MailBuilder::build(mail, kMailBuilderZone, "B1");
            ADD_FAILURE() << "built without the file";
        } catch (const MailBuildError& error) {
            EXPECT_EQ(error, MailBuildError(MailBuildError::Case::attachmentMissing, c.reported));
            EXPECT_STREQ(error.what(), "An attached file is no longer there.");
        }
    }
}

TEST(MailBuilder, PassesTheReadersOwnErrorOn) {
    // A type with no relation to MailBuildError. It must come out of build unchanged, neither
    // wrapped nor reported as a missing attachment.
    struct Unreadable {};
    OutgoingMail mail = lunchMail();
    mail.attachments = {{"a.txt", "/unused", std::nullopt}};
    // The return type has to be written out: the body only throws, so it would be deduced as void
    // and not fit the reader's signature.
    EXPECT_THROW(MailBuilder::build(mail, kMailBuilderZone, "B1", [](const OutgoingAttachment&) -> std::string {
                     throw Unreadable{};
                 }),
                 Unreadable);
}

TEST(MailBuilder, EstimatesTheSizeWithoutReadingFiles) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // The estimate is 2048, plus 11 per byte of text, plus for each attachment its base64 length,
    // 2 for each full line of 76 and 512. For 200 bytes of text and a file of 1000: 2048 + 2200,
    // then 334 groups of 4 make 1336, 17 full lines add 34, and 512 more, in all 6130. The last
    // case must stop at the largest value, as plain arithmetic would overflow.
    const struct {
        const char* name;
        std::int64_t textBytes;
        std::vector<std::int64_t> attachments;
        std::int64_t expected;
    } cases[] = {
        {"nothing", 0, {}, 2048},
        {"an empty attachment", 0, {0}, 2560},
        {"text counts eleven times", 200, {}, 4248},
        {"text and one attachment", 200, {1000}, 6130},
        {"one full base64 line", 0, {57}, 2048 + 76 + 2 + 512},
        {"two attachments", 10, {1, 58}, 2048 + 110 + (4 + 512) + (80 + 2 + 512)},
        {"sizes beyond any file saturate", kMax / 2, {kMax}, kMax},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MailBuilder::estimatedSize(c.textBytes, c.attachments), c.expected);
    }
}

TEST(MailBuilder, EstimateIsNotBelowTheBuiltSize) {
    // Long texts, so the fixed allowance for the headers cannot hide a text that grows past it.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"mostly ASCII", std::string(3000, 'a') + "\n\u00e9t\u00e9 " + std::string(500, 'b')},
        {"only non-ASCII letters", repeatedText("\u00e9", 20'000)},
        {"only equals signs", repeatedText("=", 40'000)},
        {"short non-ASCII lines", repeatedText("\u00e9\n", 20'000)},
        {"words wrapped in a deep quote", repeatedText(">", 20) + " " + repeatedText(repeatedText("=", 57) + " ", 700)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutgoingMail mail = lunchMail();
        mail.text = c.text;
        mail.attachments = {{"one.bin", "/unused", std::nullopt}, {"two.bin", "/unused", std::nullopt}};
        const Files files{{"one.bin", std::string(4000, '\x01')}, {"two.bin", std::string(58, '\x02')}};
        const std::string message = MailBuilder::build(mail, kMailBuilderZone, std::nullopt, inMemory(files));
        // The estimate may be too high but never too low. It is given the size of plainText(), the
        // text with its quote, and the same attachment sizes as in the map; the casts avoid
        // comparing signed with unsigned.
        EXPECT_LE(static_cast<std::int64_t>(message.size()),
                  MailBuilder::estimatedSize(static_cast<std::int64_t>(mail.plainText().size()), {4000, 58}));
    }
}

// Every wrapped piece of a quoted line repeats its marks, so replies to long threads cost the
// most per byte: one long quoted line of short and long words in turn, the shortest pieces
// wrapping allows, of "=", which quoted-printable writes in three bytes.
TEST(MailBuilder, EstimateHoldsForRepliesQuotedAtAnyDepth) {
    // The depths lie close together from 71 to 80, near the usual line width, where the marks
    // leave little or no room for words and wrapping changes most. Much larger depths check lines
    // made mainly of marks.
    for (const std::size_t depth : {1, 30, 50, 60, 71, 72, 73, 76, 80, 100, 300, 1000}) {
        for (const std::size_t longWord : {1, 9, 18, 19, 30}) {
            SCOPED_TRACE(testing::Message() << "depth " << depth << ", words of 1 and " << longWord);
            std::string words;
            while (words.size() < 10'000) words += "= " + std::string(longWord, '=') + " ";
            OutgoingMail mail = lunchMail();
            mail.text = "Agreed.";
            // Quoting adds one mark of its own, so the text starts with depth - 1 marks. At depth
            // 1 it has none, and depth must not be 0, as the unsigned subtraction would wrap
            // around.
            mail.quote = QuotedMail{.attribution = "On Sun, 4 Jan 2026 at 9:00, Ann wrote:",
                                    .text = std::string(depth - 1, '>') + " " + words};
            const std::string message = MailBuilder::build(mail, kMailBuilderZone);
            EXPECT_LE(static_cast<std::int64_t>(message.size()),
                      MailBuilder::estimatedSize(static_cast<std::int64_t>(mail.plainText().size()), {}));
        }
    }
}

// Kept apart from the size checks because it needs the reader: without python3 only this test is
// marked skipped.
TEST(MailBuilder, ReadersGetTheMailWhoseSizeWasEstimated) {
    OutgoingMail mail = lunchMail();
    mail.text = std::string(3000, 'a') + "\n\u00e9t\u00e9 " + std::string(500, 'b');
    mail.attachments = {{"one.bin", "/unused", std::nullopt}, {"two.bin", "/unused", std::nullopt}};
    const Files files{{"one.bin", std::string(4000, '\x01')}, {"two.bin", std::string(58, '\x02')}};
    expectReceivedAsSent(MailBuilder::build(mail, kMailBuilderZone, std::nullopt, inMemory(files)), mail, files);
}

// Setting disposition is what makes build write a report in place of an ordinary message. It holds
// the address that received the mail and the ID of the mail that was read.
OutgoingMail receiptMail() {
    OutgoingMail mail = lunchMail();
    mail.subject = "Read: Lunch";
    mail.text = "Your message was displayed on 5 January 2026.\n";
    mail.disposition = DispositionNotification{"zoe@example.com", "<orig@example.com>"};
    return mail;
}

TEST(ReadReceiptReport, WritesAnRFC8098Report) {
    OutgoingMail mail = receiptMail();
    mail.requestsReadReceipt = true;                                 // a report never asks for one
    // The path leads nowhere and no reader is passed, so an attempt to load the file would throw.
    // That build returns at all shows the attachment is not touched.
    mail.attachments = {{"gone.pdf", "/does/not/exist", std::nullopt}};  // nor carries or reads any
    const std::string message = MailBuilder::build(mail, kMailBuilderZone, "B1");
    // The boundary stands on a folded line because Content-Type would otherwise be 83 characters
    // long, over the limit of 78.
    EXPECT_EQ(message,
              "From: Zoe Hart <zoe@example.com>\r\n"
              "To: ann@example.com\r\n"
              "Subject: Read: Lunch\r\n"
              "Date: Mon, 5 Jan 2026 09:03:07 +0100\r\n"
              "Message-ID: <m1@example.com>\r\n"
              "MIME-Version: 1.0\r\n"
              "Content-Type: multipart/report; report-type=disposition-notification;\r\n"
              " boundary=\"B1\"\r\n"
              "\r\n"
              "--B1\r\n" +
                  kTextHeaders7bit +
                  "\r\n"
                  "Your message was displayed on 5 January 2026.\r\n"
                  "--B1\r\n"
                  "Content-Type: message/disposition-notification\r\n"
                  "\r\n"
                  "Reporting-UA: Velmo\r\n"
                  "Final-Recipient: rfc822; zoe@example.com\r\n"
                  "Original-Message-ID: <orig@example.com>\r\n"
                  "Disposition: manual-action/MDN-sent-manually; displayed\r\n"
                  "--B1--\r\n");
    expectReceivedAsSent(message, mail);
}

TEST(ReadReceiptReport, WritesThreeFieldsWithoutTheOriginalMessageID) {
    // A missing ID and an empty one must give the same result: the field is left out, not written
    // with an empty value.
    const std::optional<std::string> unknownIDs[] = {std::nullopt, ""};
    for (const std::optional<std::string>& originalID : unknownIDs) {
        OutgoingMail mail = receiptMail();
        mail.text = "Angez\u00e9igt.";  // the human-readable part follows the same 7bit or quoted-printable rule
        mail.disposition->originalMessageID = originalID;
        // The surrounding space and line break must be gone from Final-Recipient; a CRLF kept
        // there would end the block of fields early.
        mail.disposition->finalRecipient = " zoe@example.com\r\n";
        const std::string message = MailBuilder::build(mail, kMailBuilderZone, "B1");
        EXPECT_TRUE(message.ends_with("Content-Type: message/disposition-notification\r\n"
                                      "\r\n"
                                      "Reporting-UA: Velmo\r\n"
                                      "Final-Recipient: rfc822; zoe@example.com\r\n"
                                      "Disposition: manual-action/MDN-sent-manually; displayed\r\n"
                                      "--B1--\r\n"))
            << message;
        EXPECT_NE(message.find("Content-Transfer-Encoding: quoted-printable\r\n\r\nAngez=C3=A9igt.\r\n--B1\r\n"),
                  std::string::npos);
        expectReceivedAsSent(message, mail);
    }
}

TEST(ReadReceiptReport, DrawsABoundaryWhenNoneIsGiven) {
    const OutgoingMail mail = receiptMail();
    const std::string message = MailBuilder::build(mail, kMailBuilderZone);
    const std::string boundary = boundaryOf(message);
    EXPECT_TRUE(isFreshBoundary(boundary)) << boundary;
    // Checks that the boundary announced in the header is the one that closes the message; if they
    // differed, a reader would not find the end of the parts.
    EXPECT_TRUE(message.ends_with("\r\n--" + boundary + "--\r\n"));
    expectReceivedAsSent(message, mail);
}

}  // namespace
}  // namespace velmo
