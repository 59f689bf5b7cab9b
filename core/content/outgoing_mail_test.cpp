#include "core/content/outgoing_mail.hpp"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/content/mail_build_error.hpp"

namespace velmo {
namespace {

using nlohmann::json;
using Milliseconds = std::chrono::sys_time<std::chrono::milliseconds>;

OutgoingMail mailWithText(std::string text, std::optional<QuotedMail> quote = std::nullopt) {
    return OutgoingMail{.messageID = "<m1@example.com>", .text = std::move(text), .quote = std::move(quote)};
}

TEST(OutgoingMail, PlainTextAppendsTheQuote) {
    const struct {
        const char* name;
        std::string text;
        std::optional<QuotedMail> quote;
        std::string expected;
    } cases[] = {
        {"without a quote the text stays as it is", "Hi\n\n", std::nullopt, "Hi\n\n"},
        {"quote marks per line, trailing breaks of the text dropped", "Hi\n\n\n",
         QuotedMail{"X wrote:", "a\r\n\r\n>b\nc"}, "Hi\n\nX wrote:\n> a\n>\n>>b\n> c\n"},
        {"an empty text starts with the attribution", "", QuotedMail{"X wrote:", "a"}, "X wrote:\n> a\n"},
        {"a text of line breaks only counts as empty", "\n\n", QuotedMail{"X wrote:", "a"}, "X wrote:\n> a\n"},
        {"a quote ending in a line break ends with a bare mark", "Hi", QuotedMail{"X wrote:", "a\n"},
         "Hi\n\nX wrote:\n> a\n>\n"},
        {"an already quoted line with a space gets one more mark", "Hi", QuotedMail{"X wrote:", "> x"},
         "Hi\n\nX wrote:\n>> x\n"},
        {"a lone carriage return is kept", "Hi", QuotedMail{"X wrote:", "a\rb"}, "Hi\n\nX wrote:\n> a\rb\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mailWithText(c.text, c.quote).plainText(), c.expected);
    }
}

TEST(OutgoingMail, ListsEveryReceiverInHeaderOrder) {
    const MailAddress a{std::nullopt, "a@x"}, b{"B", "b@x"}, c{std::nullopt, "c@x"};
    const OutgoingMail mail{.to = {a, b}, .cc = {b}, .bcc = {c}};
    EXPECT_EQ(mail.recipients(), (std::vector<MailAddress>{a, b, b, c}));
}

TEST(OutgoingAttachment, ResolvesItsMIMEType) {
    const struct {
        const char* name;
        OutgoingAttachment attachment;
        std::string expected;
    } cases[] = {
        {"a given type wins", {"report.pdf", "/tmp/r", "text/x-custom"}, "text/x-custom"},
        {"no type: from the extension", {"report.pdf", "/tmp/r", std::nullopt}, "application/pdf"},
        {"an empty type counts as none", {"report.pdf", "/tmp/r", ""}, "application/pdf"},
        {"extensions ignore letter case", {"Photo.JPG", "/tmp/p", std::nullopt}, "image/jpeg"},
        {"no extension", {"README", "/tmp/R", std::nullopt}, "application/octet-stream"},
        {"an unknown extension", {"a.unknownext", "/tmp/a", std::nullopt}, "application/octet-stream"},
        {"only the last extension counts", {"archive.pdf.unknownext", "/tmp/a", std::nullopt},
         "application/octet-stream"},
        // Only "type/subtype" of RFC 2045 tokens names a leaf part; anything else is plain bytes.
        {"a parameter in the type", {"a.pdf", "/tmp/a", "text/plain; name=evil.exe"}, "application/octet-stream"},
        {"a line break in the type", {"a.pdf", "/tmp/a", "text/plain\r\nX-Evil: 1"}, "application/octet-stream"},
        {"a multipart type", {"a.pdf", "/tmp/a", "multipart/mixed"}, "application/octet-stream"},
        {"a message type in any case", {"a.pdf", "/tmp/a", "Message/RFC822"}, "application/octet-stream"},
        {"a message type from the extension", {"mail.eml", "/tmp/m", std::nullopt}, "application/octet-stream"},
        {"no subtype", {"a.pdf", "/tmp/a", "image/"}, "application/octet-stream"},
        {"two slashes", {"a.pdf", "/tmp/a", "image/png/x"}, "application/octet-stream"},
        {"a non-ASCII letter", {"a.pdf", "/tmp/a", "image/pn\u00e9"}, "application/octet-stream"},
        {"a name past 127 characters", {"a.pdf", "/tmp/a", "application/" + std::string(128, 'x')},
         "application/octet-stream"},
        {"token characters stay as given", {"a.pdf", "/tmp/a", "Application/Vnd.Example+JSON"},
         "Application/Vnd.Example+JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.attachment.resolvedMIMEType(), c.expected);
    }
}

OutgoingMail fullMail() {
    OutgoingMail mail{
        .messageID = "<m1@example.com>",
        .date = Milliseconds(std::chrono::milliseconds(1767600187123)),
        .from = {"Zoë Ström", "zoe@example.com"},
        .to = {{std::nullopt, "ann@example.com"}, {"Bo", "bo@example.com"}},
        .cc = {{"Cy", "cy@example.com"}},
        .bcc = {{std::nullopt, "dee@example.com"}},
        .subject = "Grüße",
        .text = "Hello\nthere",
        .quote = QuotedMail{"Ann wrote:", "earlier"},
        .inReplyTo = "<p@example.com>",
        .references = {"<o@example.com>", "<p@example.com>"},
        .attachments = {{"a.pdf", "/home/zoe/a.pdf", std::nullopt}, {"b.txt", "/home/zoe/b", "text/plain"}},
    };
    mail.replyTo = std::vector<MailAddress>{{"Desk", "desk@example.com"}};
    mail.requestsReadReceipt = true;
    mail.disposition = DispositionNotification{"zoe@example.com", "<x@example.com>"};
    return mail;
}

TEST(OutgoingMail, SurvivesAJSONRoundTrip) {
    const OutgoingMail minimal{.messageID = "<m2@example.com>",
                               .date = Milliseconds(std::chrono::milliseconds(-62)),
                               .from = {std::nullopt, "a@x"}};
    for (const OutgoingMail& mail : {fullMail(), minimal}) {
        SCOPED_TRACE(mail.messageID);
        const json encoded = mail;
        EXPECT_EQ(json::parse(encoded.dump()).get<OutgoingMail>(), mail);
    }
}

TEST(OutgoingMail, WritesOnlyThePresentOptionalKeys) {
    OutgoingMail mail{.messageID = "<m@x>",
                      .date = Milliseconds(std::chrono::milliseconds(1500)),
                      .from = {std::nullopt, "a@x"},
                      .subject = "S",
                      .text = "T"};
    EXPECT_EQ(json(mail).dump(),
              R"({"attachments":[],"bcc":[],"cc":[],"date":1500,"from":{"email":"a@x"},"messageID":"<m@x>",)"
              R"("references":[],"subject":"S","text":"T","to":[]})");
    mail.requestsReadReceipt = false;
    EXPECT_EQ(json(mail).at("requestsReadReceipt"), json(false));
}

TEST(OutgoingMail, DecodesMissingOrNullOptionalKeysAsAbsent) {
    json encoded = fullMail();
    const char* optionalKeys[] = {"requestsReadReceipt", "replyTo", "quote", "inReplyTo", "disposition"};
    json withNulls = encoded;
    for (const char* key : optionalKeys) {
        encoded.erase(key);
        withNulls[key] = nullptr;
    }
    encoded["someday"] = "ignored";
    for (const json& value : {encoded, withNulls}) {
        const auto mail = value.get<OutgoingMail>();
        EXPECT_FALSE(mail.requestsReadReceipt.has_value());
        EXPECT_FALSE(mail.replyTo.has_value());
        EXPECT_FALSE(mail.quote.has_value());
        EXPECT_FALSE(mail.inReplyTo.has_value());
        EXPECT_FALSE(mail.disposition.has_value());
        EXPECT_EQ(mail.to, fullMail().to);
    }
}

TEST(OutgoingMail, RefusesJSONWithoutARequiredKey) {
    for (const char* key : {"messageID", "date", "from", "to", "cc", "bcc", "subject", "text", "references",
                            "attachments"}) {
        SCOPED_TRACE(key);
        json encoded = fullMail();
        encoded.erase(key);
        EXPECT_THROW(encoded.get<OutgoingMail>(), json::exception);
    }
}

TEST(OutgoingMail, RefusesJSONValuesOfTheWrongType) {
    const struct {
        const char* name;
        const char* pointer;
        json value;
    } cases[] = {
        {"date as text", "/date", "1500"},
        {"date as a fraction", "/date", 1.5},
        {"date past 64 bits", "/date", 18446744073709551615u},
        {"null for a required key", "/subject", nullptr},
        {"a number among the references", "/references/1", 7},
        {"references as an object", "/references", json::object()},
        {"an address without email", "/to/0", json{{"name", "Ann"}}},
        {"an address name that is a number", "/from/name", 3},
        {"read receipt as text", "/requestsReadReceipt", "true"},
        {"in-reply-to as a number", "/inReplyTo", 12},
        {"a quote without text", "/quote", json{{"attribution", "A"}}},
        {"an attachment without path", "/attachments/0", json{{"filename", "a.pdf"}}},
        {"a MIME type that is a number", "/attachments/0/mimeType", 1},
        {"a disposition without final recipient", "/disposition", json{{"originalMessageID", "<x>"}}},
        {"reply-to as one address", "/replyTo", json{{"email", "a@x"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json encoded = fullMail();
        encoded[json::json_pointer(c.pointer)] = c.value;
        EXPECT_THROW(encoded.get<OutgoingMail>(), json::exception);
    }
    EXPECT_THROW(json::array().get<OutgoingMail>(), json::exception);
}

TEST(MailBuildError, CarriesWhatFailedBesideItsText) {
    const MailBuildError error(MailBuildError::Case::attachmentMissing, "plan.pdf");
    EXPECT_STREQ(error.what(), "An attached file is no longer there.");
    EXPECT_EQ(error.value(), "plan.pdf");
    const MailBuildError refused(MailBuildError::Case::invalidAddress, "Friends:eve@example.com;");
    EXPECT_STREQ(refused.what(), "An address in this mail is not a valid email address.");
    EXPECT_EQ(refused.value(), "Friends:eve@example.com;");
    EXPECT_EQ(error, MailBuildError(MailBuildError::Case::attachmentMissing, "plan.pdf"));
    EXPECT_FALSE(error == MailBuildError(MailBuildError::Case::attachmentMissing, "other.pdf"));
}

TEST(MailBuildError, UsesTheOneKeyJSONForm) {
    const MailBuildError error(MailBuildError::Case::attachmentMissing, "plan.pdf");
    const json encoded = error;
    EXPECT_EQ(encoded, json::parse(R"({"attachmentMissing":{"filename":"plan.pdf"}})"));
    EXPECT_EQ(encoded.get<MailBuildError>(), error);
    EXPECT_THROW(json::parse(R"({"attachmentGone":{"filename":"a"}})").get<MailBuildError>(), json::exception);
    EXPECT_THROW(json::parse(R"({"attachmentMissing":{}})").get<MailBuildError>(), json::exception);

    const MailBuildError refused(MailBuildError::Case::invalidAddress, "ann");
    EXPECT_EQ(json(refused), json::parse(R"({"invalidAddress":{"address":"ann"}})"));
    EXPECT_EQ(json(refused).get<MailBuildError>(), refused);
    EXPECT_THROW(json::parse(R"({"invalidAddress":{"filename":"ann"}})").get<MailBuildError>(), json::exception);
}

}  // namespace
}  // namespace velmo
