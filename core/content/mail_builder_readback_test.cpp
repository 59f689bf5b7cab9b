#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/content/detail/mail_readers.hpp"
#include "core/content/disposition_notification.hpp"
#include "core/content/mail_build_error.hpp"
#include "core/content/mail_builder.hpp"
#include "core/content/mime_decoding.hpp"
#include "core/content/mime_encoding.hpp"
#include "core/content/outgoing_mail.hpp"
#include "core/content/time_zone.hpp"
#include "platform/text/repeated_text.hpp"

// What other mail software reads back from the mail we write: every kind of value a user can
// type, through every header field that carries it, read by each independent reader.
namespace velmo {
namespace {

using detail::MailReader;
using nlohmann::json;

const TimeZone kMailBuilderReadbackZone = TimeZone::fixed(std::chrono::hours(1));

OutgoingMail baseMail() {
    return OutgoingMail{.messageID = "<m1@example.com>",
                        .date = std::chrono::sys_days(std::chrono::year(2026) / 1 / 5),
                        .from = {"Zoe Hart", "zoe@example.com"},
                        .to = {{std::nullopt, "ann@example.com"}},
                        .subject = "Lunch",
                        .text = "See you at noon.\n"};
}

json mailbox(const std::string& name, const std::string& email) {
    return json::array({{{"name", name}, {"email", email}}});
}

// RFC 5322 section 2.1.1 allows 998 bytes a line, asks for 78; RFC 2047 section 2 allows 76 on a
// line that holds encoded words.
void expectLinesWithin(const std::string& message, std::size_t limit) {
    for (std::size_t start = 0, end; (end = message.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = message.substr(start, end - start);
        const bool encodedWords = line.find("=?") != std::string::npos;
        EXPECT_LE(line.size(), encodedWords ? std::min<std::size_t>(limit, 76) : limit) << line;
    }
}

// The address fields with each display name rewritten by `rewrite`.
json namesRewritten(json fields, const std::function<void(std::string&)>& rewrite) {
    for (auto& [field, addresses] : fields.items()) {
        for (json& address : addresses) {
            std::string name = address["name"];
            rewrite(name);
            address["name"] = name;
        }
    }
    return fields;
}

// The address fields with every space taken out of the display names.
json namesWithoutSpaces(json fields) {
    return namesRewritten(std::move(fields), [](std::string& name) { std::erase(name, ' '); });
}

// GMime hands a program the folding line breaks inside a display name. One encoded word on a
// folded line holds 39 bytes, so a name that short never needs a fold inside it and comes back as
// GMime gives it; a longer one may fold, and a program unfolds it (RFC 5322 section 2.2.3).
json gmimeNamesAsShown(json seen) {
    constexpr std::size_t kOneEncodedWordHolds = 39;
    for (auto& [field, entries] : seen.items()) {
        if (!entries.is_array()) continue;
        for (json& address : entries) {
            if (!address.is_object() || !address.contains("name")) continue;
            std::string unfolded = address["name"];
            for (std::size_t at; (at = unfolded.find("\r\n")) != std::string::npos;) unfolded.erase(at, 2);
            if (unfolded.size() > kOneEncodedWordHolds) address["name"] = unfolded;
        }
    }
    return seen;
}

class ReadBack : public ::testing::TestWithParam<MailReader> {
protected:
    // What the reader saw; skips the test when this reader is not installed here.
    std::optional<json> read(const std::string& message, const json& defects = json::array()) {
        std::optional<json> seen = detail::readMail(GetParam(), message);
        if (seen) {
            EXPECT_EQ((*seen)["defects"], defects);
            if (GetParam() == MailReader::gmime) seen = gmimeNamesAsShown(std::move(*seen));
        }
        return seen;
    }
};

INSTANTIATE_TEST_SUITE_P(Readers, ReadBack,
                         ::testing::Values(MailReader::pythonDefault, MailReader::pythonCompat32, MailReader::gmime),
                         [](const auto& info) { return std::string(detail::readerName(info.param)); });

TEST_P(ReadBack, EveryFieldShowsTheTextAsWritten) {
    const std::string pdf = "%PDF-1.4\n";
    const struct {
        const char* name;
        std::string text;
        // What the reader shows after the documented cleaning: control characters out, line
        // breaks and tabs as spaces, surrounding spaces trimmed; an ASCII subject's runs of
        // spaces become one.
        std::string subject, displayName, filename;
        bool severalEncodedWords = false;  // the display name needs more than one encoded word
    } cases[] = {
        {"plain words", "Lunch at noon", "Lunch at noon", "Lunch at noon", "Lunch at noon"},
        {"non-ASCII", "Grüße aus Köln – 東京", "Grüße aus Köln – 東京", "Grüße aus Köln – 東京",
         "Grüße aus Köln – 東京"},
        {"an encoded word", "=?UTF-8?B?RXZpbCBDb3Jw?=", "=?UTF-8?B?RXZpbCBDb3Jw?=", "=?UTF-8?B?RXZpbCBDb3Jw?=",
         "=?UTF-8?B?RXZpbCBDb3Jw?="},
        {"an encoded word inside a word", "invoice=?utf-8?q?evil?=.exe", "invoice=?utf-8?q?evil?=.exe",
         "invoice=?utf-8?q?evil?=.exe", "invoice=?utf-8?q?evil?=.exe"},
        {"an encoded word after text", "Re: =?ISO-8859-1?Q?caf=E9?=", "Re: =?ISO-8859-1?Q?caf=E9?=",
         "Re: =?ISO-8859-1?Q?caf=E9?=", "Re: =?ISO-8859-1?Q?caf=E9?="},
        {"runs of spaces", "Ann   and  Bob", "Ann and Bob", "Ann   and  Bob", "Ann   and  Bob"},
        {"specials, quotes and backslashes", "Lee, Ann (work) <a@b> [1]; \"q\" \\o/",
         "Lee, Ann (work) <a@b> [1]; \"q\" \\o/", "Lee, Ann (work) <a@b> [1]; \"q\" \\o/",
         "Lee, Ann (work) <a@b> [1]; \"q\" \\o/"},
        {"an ASCII word longer than any line", std::string(1200, 'w'), std::string(1200, 'w'),
         std::string(1200, 'w'), std::string(1200, 'w'), true},
        {"a non-ASCII word longer than any line", repeatedText("ü", 700), repeatedText("ü", 700), repeatedText("ü", 700),
         repeatedText("ü", 700), true},
        {"long text with spaces", "word" + repeatedText(" word", 300), "word" + repeatedText(" word", 300),
         "word" + repeatedText(" word", 300), "word" + repeatedText(" word", 300)},
        {"three-byte letters after ASCII", "Re: " + repeatedText("会議", 30), "Re: " + repeatedText("会議", 30),
         "Re: " + repeatedText("会議", 30), "Re: " + repeatedText("会議", 30), true},
        {"characters of many scalars", repeatedText("👨‍👩‍👧‍👦", 30), repeatedText("👨‍👩‍👧‍👦", 30),
         repeatedText("👨‍👩‍👧‍👦", 30), repeatedText("👨‍👩‍👧‍👦", 30), true},
        {"line breaks and controls", " a\r\nBcc: eve@example.com\tb\x01 ", "a Bcc: eve@example.com b",
         "a  Bcc: eve@example.com b", "a  Bcc: eve@example.com b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutgoingMail mail = baseMail();
        mail.subject = c.text;
        mail.from.name = c.text;
        mail.to = {{c.text, "ann@example.com"}, {std::nullopt, "bob@example.com"}};
        mail.cc = {{c.text, "cy@example.com"}};
        mail.bcc = {{c.text, "dee@example.com"}};
        mail.replyTo = std::vector<MailAddress>{{c.text, "desk@example.com"}};
        mail.requestsReadReceipt = true;
        mail.attachments = {{c.text, "/unused", "application/pdf"}};
        const std::string message =
            MailBuilder::build(mail, kMailBuilderReadbackZone, std::nullopt, [&](const OutgoingAttachment&) { return pdf; });
        expectLinesWithin(message, 78);

        const std::optional<json> seen = read(message);
        if (!seen) GTEST_SKIP() << detail::readerName(GetParam()) << " is not installed";
        EXPECT_EQ((*seen)["subject"], c.subject);
        json expected = {{"from", mailbox(c.displayName, "zoe@example.com")},
                         {"disposition_notification_to", mailbox(c.displayName, "zoe@example.com")},
                         {"to", json::array({{{"name", c.displayName}, {"email", "ann@example.com"}},
                                             {{"name", ""}, {"email", "bob@example.com"}}})},
                         {"cc", mailbox(c.displayName, "cy@example.com")},
                         {"bcc", mailbox(c.displayName, "dee@example.com")},
                         {"reply_to", mailbox(c.displayName, "desk@example.com")}};
        json got;
        for (const auto& field : expected.items()) got[field.key()] = (*seen)[field.key()];
        if (GetParam() == MailReader::pythonDefault && c.severalEncodedWords) {
            // Python's default policy keeps the space between adjacent encoded words of a display
            // name, which RFC 2047 section 6.2 drops; such names are checked without spaces there.
            got = namesWithoutSpaces(got);
            expected = namesWithoutSpaces(expected);
        }
        EXPECT_EQ(got, expected);
        EXPECT_EQ((*seen)["attachments"], json::array({{{"filename", c.filename},
                                                        {"content_type", "application/pdf"},
                                                        {"data_hex", detail::hexOf(pdf)}}}));
    }
}

// A display name of any length reads back as typed: its ASCII words stay themselves, folded at
// the name's own spaces, and an encoded word stands only beside plain text, where every reader
// keeps the space between. Two encoded words stand side by side only inside a run of words that
// all need encoding and are longer than one word holds: RFC 2047 readers join them as written,
// while Python's default policy reads the folding space between them into the name, doubling the
// name's own space where the run has one and adding one inside a word where it has none.
TEST_P(ReadBack, ADisplayNameOfAnyLengthReadsBackAsTyped) {
    enum class InPython { exact, spacesDoubled, spacesAdded };
    const struct {
        const char* name;
        std::string text;
        InPython inPython = InPython::exact;  // also: two encoded words stand side by side
    } cases[] = {
        {"a short ASCII name", "Ann Lee"},
        {"specials, quoted", "Lee, Ann"},
        {"a long ASCII name with spaces", "Ann" + repeatedText(" Annabelle", 30)},
        {"an ASCII word longer than a folded line", "Ann " + std::string(300, 'w')},
        {"a long non-ASCII name with spaces", repeatedText("Zoë Ångström-Nilsson ", 12) + "Zoë",
         InPython::spacesDoubled},
        {"a mixed name", "Zoë Ångström-Nilsson, Institutionen för fysik, Lunds universitet (Sölvegatan 14)"},
        {"an encoded word before a quoted string", "Persön 0, Team"},
        {"quotes in a quoted string after an encoded word", "Müller-Lüdenscheidt, Jürgen \"Dr.\""},
        {"a long non-ASCII name without spaces", repeatedText("Ångström", 40), InPython::spacesAdded},
        {"an ASCII word a line holds only bare, beside a quoted word", "Lee, " + std::string(997, 'a')},
        // A word that no line holds whole is encoded words, whose joins Python reads as spaces.
        {"an ASCII word one letter too long for a line", std::string(998, 'a'), InPython::spacesAdded},
        {"1,000 letters without spaces", std::string(1000, 'a'), InPython::spacesAdded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutgoingMail mail = baseMail();
        mail.from.name = c.text;
        mail.to = {{c.text, "ann@example.com"}, {std::nullopt, "bob@example.com"}};
        const std::string message = MailBuilder::build(mail, kMailBuilderReadbackZone);
        expectLinesWithin(message, 998);
        std::string unfolded = message.substr(0, message.find("\r\n\r\n"));
        for (std::size_t at; (at = unfolded.find("\r\n ")) != std::string::npos;) unfolded.replace(at, 3, " ");
        EXPECT_EQ(unfolded.find("?= =?") != std::string::npos, c.inPython != InPython::exact) << unfolded;

        const std::optional<json> seen = read(message);
        if (!seen) GTEST_SKIP() << detail::readerName(GetParam()) << " is not installed";
        json expected = {{"from", mailbox(c.text, "zoe@example.com")},
                         {"to", json::array({{{"name", c.text}, {"email", "ann@example.com"}},
                                             {{"name", ""}, {"email", "bob@example.com"}}})}};
        json got = {{"from", (*seen)["from"]}, {"to", (*seen)["to"]}};
        if (GetParam() == MailReader::pythonDefault && c.inPython == InPython::spacesDoubled) {
            got = namesRewritten(got, [](std::string& name) {
                for (std::size_t at; (at = name.find("  ")) != std::string::npos;) name.erase(at, 1);
            });
        } else if (GetParam() == MailReader::pythonDefault && c.inPython == InPython::spacesAdded) {
            got = namesWithoutSpaces(got);
            expected = namesWithoutSpaces(expected);
        }
        EXPECT_EQ(got, expected);
    }
}

// Names standing after an address of every width, one message per width, so that the line fills
// at each of a name's boundaries: between an encoded word and the quoted string after it, and
// inside a name too long for one line.
struct FoldSweep {
    static constexpr std::size_t kWidestAddress = 64;  // the longest local part RFC 5321 allows
    static inline const std::string kNames[] = {
        "Persön 0, Team",
        "Müller-Lüdenscheidt, Jürgen \"Dr.\"",
        "Team Persön",
        "Zoë Ångström-Nilsson, Institutionen för fysik, Lunds universitet (Sölvegatan 14)",
    };
    static constexpr struct {
        const char* header;
        const char* read;  // the readers' key for it
    } kFields[] = {{"To", "to"}, {"Cc", "cc"}, {"Bcc", "bcc"}, {"Reply-To", "reply_to"}};

    static std::string message(std::size_t width) {
        const MailAddress before{std::nullopt, std::string(width, 'x') + "@e.io"};
        const auto field = [&](std::size_t i) {
            return std::vector<MailAddress>{before, {kNames[i], "n@example.com"}};
        };
        OutgoingMail mail = baseMail();
        mail.to = field(0);
        mail.cc = field(1);
        mail.bcc = field(2);
        mail.replyTo = field(3);
        return MailBuilder::build(mail, kMailBuilderReadbackZone);
    }

    static std::vector<MailAddress> expected(std::size_t width, std::size_t field) {
        return {{std::nullopt, std::string(width, 'x') + "@e.io"}, {kNames[field], "n@example.com"}};
    }
};

// The value of a header field, folds kept.
std::string readbackFieldValue(const std::string& message, const std::string& name) {
    const std::size_t start = message.find("\r\n" + name + ":") + name.size() + 3;
    std::size_t end = start;
    while ((end = message.find("\r\n", end)) != std::string::npos && message[end + 2] == ' ') end += 2;
    return message.substr(start, end - start);
}

TEST_P(ReadBack, ANameReadsBackWhereverTheLineFolds) {
    for (std::size_t width = 1; width <= FoldSweep::kWidestAddress; ++width) {
        SCOPED_TRACE(width);
        const std::string message = FoldSweep::message(width);
        expectLinesWithin(message, 78);
        const std::optional<json> seen = read(message);
        if (!seen) GTEST_SKIP() << detail::readerName(GetParam()) << " is not installed";
        for (std::size_t field = 0; field < std::size(FoldSweep::kFields); ++field) {
            json expected = json::array();
            for (const MailAddress& address : FoldSweep::expected(width, field)) {
                expected.push_back({{"name", address.name.value_or("")}, {"email", address.email}});
            }
            const auto& [header, key] = FoldSweep::kFields[field];
            EXPECT_EQ((*seen)[key], expected) << readbackFieldValue(message, header);
        }
    }
}

TEST(MailBuilder, OurDecoderReadsBackANameWhereverTheLineFolds) {
    for (std::size_t width = 1; width <= FoldSweep::kWidestAddress; ++width) {
        SCOPED_TRACE(width);
        const std::string message = FoldSweep::message(width);
        for (std::size_t field = 0; field < std::size(FoldSweep::kFields); ++field) {
            const std::string value = readbackFieldValue(message, FoldSweep::kFields[field].header);
            EXPECT_EQ(MIMEDecoding::parseAddressList(value), FoldSweep::expected(width, field)) << value;
        }
    }
}

// Addresses the builder accepts, and the one mailbox each must come out as.
TEST_P(ReadBack, EveryAcceptedAddressIsExactlyOneMailbox) {
    const std::string longLocal(64, 'l');
    const std::string longDomain = repeatedText("abcdefghij.", 16) + "example.com";
    const struct {
        const char* name;
        std::string email, expected;
        std::string shownByGMime = {};  // where it differs: GMime shows an A-label domain in U-labels
    } cases[] = {
        {"plain", "ann@example.com", "ann@example.com"},
        {"written with spaces and angle brackets", " <ann @example.com> ", "ann@example.com"},
        {"atext specials", "o'brien+tag=x{1}@example.com", "o'brien+tag=x{1}@example.com"},
        {"a non-ASCII domain", "info@bücher.de", "info@xn--bcher-kva.de", "info@bücher.de"},
        {"a non-ASCII local part", "jörg@example.de", "jörg@example.de"},
        {"non-ASCII throughout", "用户@例子.广告", "用户@例子.广告"},
        {"non-ASCII throughout, in capitals", "JÖRG@BÜCHER.DE", "JÖRG@bücher.de"},
        {"as long as allowed", longLocal + "@" + longDomain, longLocal + "@" + longDomain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutgoingMail mail = baseMail();
        mail.from = {"Ann Lee", c.email};
        mail.to = {{"Ann Lee", c.email}, {std::nullopt, "bob@example.com"}};
        mail.cc = {{"Ann Lee", c.email}};
        mail.bcc = {{std::nullopt, c.email}};
        mail.replyTo = std::vector<MailAddress>{{"Ann Lee", c.email}};
        const std::string message = MailBuilder::build(mail, kMailBuilderReadbackZone);
        expectLinesWithin(message, 998);

        // Python's default policy reads address fields by RFC 5322 alone, to which a UTF-8 local
        // part (RFC 6532) is a defect; it still gives the address as written.
        json defects = json::array();
        if (GetParam() == MailReader::pythonDefault && MIMEEncoding::containsNonASCII(c.expected)) {
            for (const char* field : {"From", "Reply-To", "To", "Cc", "Bcc"}) {
                defects.push_back(std::string(field) + ": NonASCIILocalPartDefect");
            }
        }
        const std::optional<json> seen = read(message, defects);
        if (!seen) GTEST_SKIP() << detail::readerName(GetParam()) << " is not installed";
        const json& got = *seen;
        const std::string& expected =
            GetParam() == MailReader::gmime && !c.shownByGMime.empty() ? c.shownByGMime : c.expected;
        EXPECT_EQ(got["from"], mailbox("Ann Lee", expected));
        EXPECT_EQ(got["to"], json::array({{{"name", "Ann Lee"}, {"email", expected}},
                                          {{"name", ""}, {"email", "bob@example.com"}}}));
        EXPECT_EQ(got["cc"], mailbox("Ann Lee", expected));
        EXPECT_EQ(got["bcc"], mailbox("", expected));
        EXPECT_EQ(got["reply_to"], mailbox("Ann Lee", expected));
    }
}

TEST_P(ReadBack, AttachmentsAreLeafPartsOfAPlainType) {
    const struct {
        std::string given, expected;
    } types[] = {
        {"image/png", "image/png"},
        {"text/plain; name=evil.exe", "application/octet-stream"},
        {"text/plain\r\nContent-Disposition: inline", "application/octet-stream"},
        {"multipart/mixed; boundary=inner", "application/octet-stream"},
        {"message/rfc822", "application/octet-stream"},
    };
    OutgoingMail mail = baseMail();
    json expected = json::array();
    for (std::size_t i = 0; i < std::size(types); ++i) {
        const std::string filename = "part" + std::to_string(i) + ".bin";
        mail.attachments.push_back({filename, "/unused", types[i].given});
        expected.push_back(
            {{"filename", filename}, {"content_type", types[i].expected}, {"data_hex", detail::hexOf(filename)}});
    }
    const std::string message = MailBuilder::build(mail, kMailBuilderReadbackZone, std::nullopt,
                                                   [](const OutgoingAttachment& a) { return a.filename; });
    expectLinesWithin(message, 78);
    const std::optional<json> seen = read(message);
    if (!seen) GTEST_SKIP() << detail::readerName(GetParam()) << " is not installed";
    EXPECT_EQ((*seen)["attachments"], expected);
}

TEST(MailBuilder, RefusesAnAddressThatIsNotOneMailbox) {
    const std::string refused[] = {
        "ann@example.com\r\nBcc: eve@example.com",
        "eve@example.com, ann@example.com",
        "Friends:eve@example.com;",
        "ann@example.com (work",
        "=?UTF-8?B?ZXZlQGV4YW1wbGUuY29t?=@example.com",
        "ann",
        "",
    };
    const std::function<void(OutgoingMail&, const std::string&)> fields[] = {
        [](OutgoingMail& m, const std::string& e) { m.from.email = e; },
        [](OutgoingMail& m, const std::string& e) { m.to.push_back({"Ann", e}); },
        [](OutgoingMail& m, const std::string& e) { m.cc = {{std::nullopt, e}}; },
        [](OutgoingMail& m, const std::string& e) { m.bcc = {{std::nullopt, e}}; },
        [](OutgoingMail& m, const std::string& e) { m.replyTo = std::vector<MailAddress>{{"Desk", e}}; },
        [](OutgoingMail& m, const std::string& e) { m.disposition = DispositionNotification{e, "<o@example.com>"}; },
    };
    for (const std::string& email : refused) {
        for (std::size_t field = 0; field < std::size(fields); ++field) {
            SCOPED_TRACE(email + " in field " + std::to_string(field));
            OutgoingMail mail = baseMail();
            mail.attachments = {{"a.txt", "/unused", std::nullopt}};
            fields[field](mail, email);
            bool read = false;
            try {
                MailBuilder::build(mail, kMailBuilderReadbackZone, std::nullopt, [&](const OutgoingAttachment&) {
                    read = true;
                    return std::string();
                });
                ADD_FAILURE() << "built";
            } catch (const MailBuildError& error) {
                EXPECT_EQ(error, MailBuildError(MailBuildError::Case::invalidAddress, email));
            }
            EXPECT_FALSE(read);
        }
    }
}

}  // namespace
}  // namespace velmo
