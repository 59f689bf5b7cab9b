/*
 * Pins down how a way to leave a mailing list is chosen from message headers, which signatures
 * count for it, and the exact bytes of the mail and JSON that result. The choice is tested from
 * the inside out: first the parser with a ready signature verdict, then the verdict alone, then
 * whole messages where both work together. Most tests walk a table of named rows, so a new case is
 * usually one more row. The helpers at the top build the expected values.
 */
#include "core/actions/unsubscribe.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/content/mime_decoding.hpp"
#include "core/store/message.hpp"

namespace velmo {
namespace {

using Method = std::optional<UnsubscribeMethod>;

// The parse result is dereferenced unchecked, so `url` must be a valid URL.
UnsubscribeMethod oneClickTo(std::string_view url) { return {UnsubscribeMethod::OneClick{*Url::parse(url)}}; }

// The defaults equal what Unsubscribe::mailto yields for a target without a query, so a row names
// a subject or body only when the target carries one.
UnsubscribeMethod mailTo(std::string to, std::string subject = "unsubscribe", std::string body = "") {
    return {UnsubscribeMethod::Mail{std::move(to), std::move(subject), std::move(body)}};
}

constexpr const char* kOneClick = "List-Unsubscribe=One-Click";
// Holds one usable target of each kind. The mailto has its own subject, so a result of "stop"
// shows that the query was read and not replaced by the default.
constexpr const char* kHttpsThenMailto = "<https://list.example/u?id=7>, <mailto:leave@list.example?subject=stop>";

TEST(Unsubscribe, ParserPicksOneClickOnlyWhenAskedAndSigned) {
    const std::optional<std::string> none;
    const struct {
        const char* name;
        std::optional<std::string> listUnsubscribe;
        std::optional<std::string> post;
        bool senderSigned;
        Method expected;
    } cases[] = {
        {"no header", none, kOneClick, true, std::nullopt},
        {"one-click wins over mailto", kHttpsThenMailto, kOneClick, true, oneClickTo("https://list.example/u?id=7")},
        {"whatever the order",
         "<mailto:leave@list.example?subject=stop>, <https://list.example/u?id=7>", kOneClick, true,
         oneClickTo("https://list.example/u?id=7")},
        {"without the post header, the mailto", kHttpsThenMailto, none, true, mailTo("leave@list.example", "stop")},
        {"an unsigned message gets the mailto", kHttpsThenMailto, kOneClick, false, mailTo("leave@list.example", "stop")},
        {"post header in lower case with spaces", kHttpsThenMailto, " list-unsubscribe = one-click ", true,
         oneClickTo("https://list.example/u?id=7")},
        {"a tab in the post header", kHttpsThenMailto, "List-Unsubscribe=\tOne-Click", true,
         mailTo("leave@list.example", "stop")},
        {"plain http is never used", "<http://list.example/u>", kOneClick, true, std::nullopt},
        {"http then mailto", "<http://list.example/u>, <mailto:leave@list.example>", kOneClick, true,
         mailTo("leave@list.example")},
        {"https without a host", "<https:///u>, <mailto:leave@list.example>", kOneClick, true,
         mailTo("leave@list.example")},
        {"a folded target", "<https://list.example/\r\n  u?id=7>", kOneClick, true, oneClickTo("https://list.example/u?id=7")},
        {"an unclosed bracket ends the list", "<http://list.example/u> <mailto:never@list.example", none, true,
         std::nullopt},
        {"text outside brackets is ignored", "mailto:out@list.example <> <mailto:in@list.example>", none, true,
         mailTo("in@list.example")},
    };
    for (const auto& c : cases) {
        // Adds the row's name to a failure message, since the line number is the same for all
        // rows.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Unsubscribe::method(c.listUnsubscribe, c.post, c.senderSigned), c.expected);
    }
}

TEST(Unsubscribe, OnlyGmailsOwnDkimPassForTheSendersDomainCountsAsSigned) {
    const struct {
        const char* name;
        std::optional<std::string> results;
        const char* sender;
        bool expected;
    } cases[] = {
        {"Gmail's verdict",
         "mx.google.com;\r\n       dkim=pass header.i=@list.example header.s=s1 header.b=AbC;\r\n"
         "       spf=pass (google.com: domain of x@list.example designates 192.0.2.1 as permitted sender) "
         "smtp.mailfrom=x@list.example;\r\n       dmarc=pass (p=NONE sp=NONE dis=NONE) header.from=list.example",
         "news@list.example", true},
        {"header.d, any letter case", "MX.Google.com; DKIM=Pass header.d=List.Example", "news@LIST.example", true},
        {"a parent domain's signature", "mx.google.com; dkim=pass header.i=@list.example", "news@mail.list.example", true},
        {"white space around the equals sign", "mx.google.com; dkim = pass header.d = list.example", "a@list.example", true},
        {"the second of two signatures", "mx.google.com; dkim=pass header.i=@esp.example; dkim=pass header.i=@list.example",
         "a@list.example", true},
        {"no results", std::nullopt, "a@list.example", false},
        {"another server's verdict", "mail.list.example; dkim=pass header.i=@list.example", "a@list.example", false},
        {"a failed signature", "mx.google.com; dkim=fail header.i=@list.example", "a@list.example", false},
        {"a neutral one", "mx.google.com; dkim=neutral (body hash did not verify) header.i=@list.example",
         "a@list.example", false},
        {"another domain's signature", "mx.google.com; dkim=pass header.i=@esp.example", "a@list.example", false},
        {"a lookalike domain", "mx.google.com; dkim=pass header.d=example", "a@badexample", false},
        {"a child domain does not vouch for its parent", "mx.google.com; dkim=pass header.d=mail.list.example",
         "a@list.example", false},
        {"a pass only inside a comment", "mx.google.com; spf=pass (dkim=pass header.d=list.example)", "a@list.example",
         false},
        {"only spf passed", "mx.google.com; spf=pass smtp.mailfrom=list.example", "a@list.example", false},
        {"a sender without domain", "mx.google.com; dkim=pass header.d=list.example", "nobody", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Unsubscribe::isSignedBySender(c.results, c.sender), c.expected);
    }
}

// The id comes from the date, so two messages of one date share an id and only their place in the
// vector tells them apart. The sender is fixed at list.example, which the signatures in the thread
// test must match or miss.
Message unsubscribeMessage(std::int64_t date, std::map<std::string, std::string> headers) {
    return {.id = "m" + std::to_string(date),
            .from = MailAddress{.name = std::nullopt, .email = "news@list.example"},
            .date = Timestamp{date},
            .headers = std::move(headers)};
}

TEST(Unsubscribe, ThreadMethodComesFromTheNewestMessageThatOffersOne) {
    // The first field name is in lower case on purpose: the one-click result below is reached only
    // if names are compared without regard to case.
    const std::map<std::string, std::string> signedOneClick{
        {"list-unsubscribe", "<https://list.example/u?id=1>"},
        {"List-Unsubscribe-Post", kOneClick},
        {"Authentication-Results", "mx.google.com; dkim=pass header.i=@list.example"}};
    // Newest first would put date 30 ahead; it offers nothing, so the older one at 20 decides,
    // and of two at 20 the first given.
    const std::vector<Message> messages{
        unsubscribeMessage(10, {{"List-Unsubscribe", "<mailto:oldest@list.example>"}}),
        unsubscribeMessage(20, {{"List-Unsubscribe", "<mailto:first@list.example>"}}),
        unsubscribeMessage(20, {{"List-Unsubscribe", "<mailto:second@list.example>"}}),
        unsubscribeMessage(30, {{"Subject", "no list here"}}),
    };
    EXPECT_EQ(Unsubscribe::method(messages), mailTo("first@list.example"));
    EXPECT_EQ(Unsubscribe::method(std::vector<Message>{unsubscribeMessage(5, signedOneClick)}),
              oneClickTo("https://list.example/u?id=1"));

    std::map<std::string, std::string> forged = signedOneClick;
    // The signature still passes, but for a domain that is not the sender's, so the message counts
    // as unsigned and loses one-click.
    forged["Authentication-Results"] = "mx.google.com; dkim=pass header.i=@elsewhere.example";
    // std::map compares keys by letter case, so this adds a second entry beside the copied
    // "list-unsubscribe" and does not replace it. The capital "L" sorts first. Only this entry
    // holds a mailto, so the expected result needs the lookup to settle on it.
    forged["List-Unsubscribe"] = "<https://list.example/u?id=1>, <mailto:leave@list.example>";
    EXPECT_EQ(Unsubscribe::method(std::vector<Message>{unsubscribeMessage(5, forged)}), mailTo("leave@list.example"));
    EXPECT_EQ(Unsubscribe::method(std::vector<Message>{}), std::nullopt);
}

TEST(Unsubscribe, MailtoTargets) {
    const struct {
        const char* name;
        const char* target;
        std::optional<UnsubscribeMethod::Mail> expected;
    } cases[] = {
        {"no query", "mailto:leave@list.example", UnsubscribeMethod::Mail{"leave@list.example", "unsubscribe", ""}},
        {"subject and body", "mailto:leave@list.example?subject=stop%20it&body=Remove%20me%0D%0Aplease",
         UnsubscribeMethod::Mail{"leave@list.example", "stop it", "Remove me\r\nplease"}},
        {"capitals keep the address as written", "MAILTO:Leave@List.Example?SUBJECT=Stop",
         UnsubscribeMethod::Mail{"Leave@List.Example", "Stop", ""}},
        {"a subject of only a line break", "mailto:leave@list.example?subject=%0D%0A",
         UnsubscribeMethod::Mail{"leave@list.example", "unsubscribe", ""}},
        {"control characters leave the subject", "mailto:leave@list.example?subject=st%0Aop%7F",
         UnsubscribeMethod::Mail{"leave@list.example", "stop", ""}},
        {"the first subject item counts", "mailto:leave@list.example?subject=one&subject=two&to=x@y.z",
         UnsubscribeMethod::Mail{"leave@list.example", "one", ""}},
        {"the first of several addresses", "mailto:,first@list.example,second@list.example",
         UnsubscribeMethod::Mail{"first@list.example", "unsubscribe", ""}},
        {"not mailto", "https://list.example/u", std::nullopt},
        {"not a URL", "mailto:leave @list.example", std::nullopt},
        {"no @", "mailto:leave.list.example", std::nullopt},
        {"two @", "mailto:a@b@list.example", std::nullopt},
        {"nothing before @", "mailto:@list.example", std::nullopt},
        {"no dot after @", "mailto:leave@localhost", std::nullopt},
        {"a space once decoded", "mailto:leave%20me@list.example", std::nullopt},
        {"an angle bracket", "mailto:leave%3C@list.example", std::nullopt},
        {"a double quote", "mailto:%22leave%22@list.example", std::nullopt},
        {"no address at all", "mailto:?subject=stop", std::nullopt},
        {"bytes that are not UTF-8", "mailto:%FFve@l.example", std::nullopt},
        {"a local part beyond ASCII", "mailto:l%C3%A9ave@list.example", std::nullopt},
        {"a domain beyond ASCII takes its IDNA form", "mailto:leave@b%C3%BCcher.example",
         UnsubscribeMethod::Mail{"leave@xn--bcher-kva.example", "unsubscribe", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Unsubscribe::mailto(c.target), c.expected);
    }
}

TEST(Unsubscribe, MailIsWrittenByteForByte) {
    // The part that is the same in every mail, up to and including the empty line that ends the
    // header. What follows it in the expectations is the body alone.
    const std::string header =
        "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n"
        "Auto-Submitted: auto-generated\r\n\r\n";
    // The two bytes of "hi" fill one base64 group with one pad character, "aGk=", and the body
    // still ends in CR LF. An empty body, as in the next mail, leaves just that CR LF.
    EXPECT_EQ(Unsubscribe::mail("Ann <ann@example.com>", "leave@list.example", "stop", "hi", "<u-1@example.com>"),
              "From: Ann <ann@example.com>\r\nTo: leave@list.example\r\nSubject: stop\r\nMessage-ID: <u-1@example.com>\r\n" +
                  header + "aGk=\r\n");
    // Encoded words for a subject beyond ASCII; line breaks leave subject and sender first.
    EXPECT_EQ(Unsubscribe::mail("ann@\r\nexample.com", "leave@list.example", "D\u00e9sabon\r\nner", "", "<u-2@example.com>"),
              "From: ann@example.com\r\nTo: leave@list.example\r\nSubject: =?UTF-8?B?RMOpc2Fib25uZXI=?=\r\n"
              "Message-ID: <u-2@example.com>\r\n" + header + "\r\n");
    // Base64 lines hold 76 characters, which is 57 bytes. The 100 letters therefore split into 57
    // and 43, and the 43 bytes take 60 characters, the last group being "YQ==" for a single "a".
    const std::string long64 =
        "YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFh\r\n"
        "YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYQ==\r\n";
    EXPECT_EQ(Unsubscribe::mail("", "leave@list.example", "stop", std::string(100, 'a'), "<u-3@localhost>"),
              "From: \r\nTo: leave@list.example\r\nSubject: stop\r\nMessage-ID: <u-3@localhost>\r\n" + header + long64);
}

// Splits the header into lines, checks each one, then puts the subject together again to prove
// that shortening the lines lost nothing.
TEST(Unsubscribe, MailLinesStayShortAndASCIIWhateverTheSubject) {
    // None of these subjects fits by folding at spaces: the first has no space, the second has a
    // word of 90 letters and the third is not ASCII, so encoded words are needed.
    for (const std::string& subject : {std::string(1200, 'a'), "unsubscribe " + std::string(90, 'b') + " now",
                                       "\u00e9" + std::string(300, 'c')}) {
        const std::string mail = Unsubscribe::mail("ann@example.com", "leave@list.example", subject, "", "<u@x>");
        // Keeps the CR LF of the last header line but not the empty line after it. Every line in
        // the loop then has an end to find, and `end` is never npos.
        const std::string head = mail.substr(0, mail.find("\r\n\r\n") + 2);
        std::string subjectField;
        for (std::size_t start = 0; start < head.size();) {
            const std::size_t end = head.find("\r\n", start);
            const std::string_view line = std::string_view(head).substr(start, end - start);
            // RFC 5322 recommends at most 78 characters in a line, not counting CR LF.
            EXPECT_LE(line.size(), 78u) << line;
            // Bytes of 0x80 and above fail whether char is signed or not: they are negative in one
            // case and beyond 0x7F in the other. Tabs and stray CR or LF fail as well.
            for (const char c : line) EXPECT_TRUE(c >= ' ' && c < 0x7F) << line;
            // Continuation lines start with a space and are appended without their CR LF, which is
            // how a folded field is unfolded. Later fields must stay unfolded here, as their
            // continuation lines would be taken for the subject's.
            if (line.starts_with("Subject:") || (!subjectField.empty() && line.starts_with(" "))) subjectField += line;
            start = end + 2;
        }
        // The 9 characters cut off are "Subject: " with its space. Blanks between neighbouring
        // encoded words belong to the folding, and the decoder has to drop them for the subject to
        // come back equal.
        EXPECT_EQ(MIMEDecoding::decodeEncodedWords(subjectField.substr(9)), subject);
    }
}

// Queued payloads hold this JSON, so the expected texts are written out in full: a round trip
// alone would still pass if a key were renamed in both directions.
TEST(Unsubscribe, MethodsKeepTheirStoredForm) {
    const UnsubscribeMethod oneClick = oneClickTo("https://list.example/u?id=7");
    const UnsubscribeMethod mail = mailTo("leave@list.example", "stop", "please");
    EXPECT_EQ(nlohmann::json(oneClick).dump(), R"({"oneClick":{"_0":"https://list.example/u?id=7"}})");
    // The keys come out in alphabetical order, because nlohmann::json keeps objects sorted, and
    // not in the order they are written.
    EXPECT_EQ(nlohmann::json(mail).dump(), R"({"mail":{"body":"please","subject":"stop","to":"leave@list.example"}})");
    EXPECT_EQ(nlohmann::json(oneClick).get<UnsubscribeMethod>(), oneClick);
    // "other" names no case, so it does not count towards the one key that is allowed.
    EXPECT_EQ(nlohmann::json::parse(R"({"mail":{"to":"a@b.c","subject":"s","body":"b"},"other":1})").get<UnsubscribeMethod>(),
              mailTo("a@b.c", "s", "b"));

    // All of these are well-formed JSON, so what throws is the reading of the method and not the
    // parser.
    const struct {
        const char* name;
        const char* json;
    } refused[] = {
        {"mail without body", R"({"mail":{"to":"a@b.c","subject":"s"}})"},
        {"a URL that is none", R"({"oneClick":{"_0":"not a url"}})"},
        {"two cases", R"({"oneClick":{"_0":"https://a.b/"},"mail":{"to":"a@b.c","subject":"s","body":""}})"},
        {"no case", R"({"other":{}})"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW((void)nlohmann::json::parse(c.json).get<UnsubscribeMethod>(), nlohmann::json::exception);
    }
    // Row 2 is the one with two cases; keep the index in step when rows move. The loop above
    // already requires it to throw, so this block only looks at the message, and searches within
    // it because the library puts its own prefix in front.
    try {
        (void)nlohmann::json::parse(refused[2].json).get<UnsubscribeMethod>();
    } catch (const nlohmann::json::exception& error) {
        EXPECT_NE(std::string(error.what()).find("Invalid number of keys found, expected one."), std::string::npos);
    }
}

}  // namespace
}  // namespace velmo
