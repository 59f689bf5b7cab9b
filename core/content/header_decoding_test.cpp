/*
 * Checks the decoding of mail header values: encoded words, parameters, address lists and display
 * names. Most tests are tables of an input and its exact result, calling one function of
 * MIMEDecoding directly. Address lists run through the whole chain, from splitting at separators,
 * through parsing each piece, to cleaning the name, which in turn decodes encoded words. One test
 * also gives the same headers to Python's email package and expects the same text from both
 * readers.
 */
#include "core/content/mime_decoding.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/content/detail/mail_readers.hpp"
#include "tools/test-main/test_size.hpp"

namespace velmo {
namespace {

TEST(MIMEDecoding, DecodesEncodedWordsWithRFC2047Spacing) {
    // White space after a word is held back until the next thing is known: another word drops it,
    // while ordinary text or the end of the value writes it out. A word that fails to decode
    // counts as ordinary text, so "a" keeps its space before "=?x?Q?b?=". In the ISO-8859-2 row
    // the held space is dropped and the visible one comes from the underscore.
    const struct {
        const char* name;
        // The row with empty encoded text writes "\?" so that two question marks and an equals
        // sign do not form a trigraph; the input itself holds no backslash. The row that cannot be
        // padded has five base64 digits, and the one left over after a group of four is too few
        // bits for a byte.
        std::string_view input, expected;
    } cases[] = {
        // RFC 2047 section 8.
        {"single word", "(=?ISO-8859-1?Q?a?=)", "(a)"},
        {"word then text keeps the space", "(=?ISO-8859-1?Q?a?= b)", "(a b)"},
        {"adjacent words lose the space", "(=?ISO-8859-1?Q?a?= =?ISO-8859-1?Q?b?=)", "(ab)"},
        {"adjacent words lose several spaces", "(=?ISO-8859-1?Q?a?=  =?ISO-8859-1?Q?b?=)", "(ab)"},
        {"adjacent words lose a folded line break", "(=?ISO-8859-1?Q?a?=\r\n    =?ISO-8859-1?Q?b?=)", "(ab)"},
        {"underscore is a space", "(=?ISO-8859-1?Q?a_b?=)", "(a b)"},
        {"encoded space survives between words", "(=?ISO-8859-1?Q?a?= =?ISO-8859-2?Q?_b?=)", "(a b)"},
        {"text then word keeps the space", "Re: =?utf-8?q?caf=C3=A9?=", "Re: café"},
        {"trailing space after a word stays", "=?utf-8?q?a?=  ", "a  "},
        {"latin-1 q word", "=?iso-8859-1?q?caf=E9?=", "café"},
        {"b word", "=?UTF-8?B?w6Q=?=", "ä"},
        {"b word without padding", "=?UTF-8?B?w6Q?=", "ä"},
        {"charset with language suffix", "=?utf-8*en?Q?caf=C3=A9?=", "café"},
        {"empty encoded text", "x=?utf-8?Q?\?=y", "xy"},
        {"unknown charset stays", "=?x-unknown?Q?caf=E9?=", "=?x-unknown?Q?caf=E9?="},
        {"space in encoded text stays", "=?utf-8?Q?a b?=", "=?utf-8?Q?a b?="},
        {"character outside base64 stays", "=?utf-8?B?w6Q*?=", "=?utf-8?B?w6Q*?="},
        {"unpaddable base64 stays", "=?utf-8?B?w6Qxy?=", "=?utf-8?B?w6Qxy?="},
        {"unknown encoding letter stays", "=?utf-8?X?abc?=", "=?utf-8?X?abc?="},
        {"unterminated word stays", "=?utf-8?Q?abc", "=?utf-8?Q?abc"},
        {"failed word does not join its neighbour", "=?utf-8?Q?a?= =?x?Q?b?=", "a =?x?Q?b?="},
        {"no encoded word: unchanged with its spaces", "  plain subject  ", "  plain subject  "},
        {"invalid UTF-8 around a word is repaired", "\xFF =?utf-8?Q?a?=", "\uFFFD a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MIMEDecoding::decodeEncodedWords(c.input), c.expected);
    }
}

TEST(MIMEDecoding, DecodedWordHandsBackTheRestAfterIt) {
    // The question mark inside the word is written as =3F, because the first "?=" after the
    // encoding letter ends the word.
    const auto word = MIMEDecoding::decodeEncodedWord("=?utf-8?Q?a=3F?=tail");
    ASSERT_TRUE(word.has_value());
    EXPECT_EQ(word->text, "a?");
    EXPECT_EQ(word->rest, "tail");
    EXPECT_FALSE(MIMEDecoding::decodeEncodedWord("plain").has_value());
    // There is no question mark after the charset, so the word has no encoding letter to read.
    EXPECT_FALSE(MIMEDecoding::decodeEncodedWord("=?utf-8").has_value());
    // The search for the closing "?=" starts after the question mark that follows the letter. Only
    // "=" is left there, so that one question mark cannot serve as both delimiters.
    EXPECT_FALSE(MIMEDecoding::decodeEncodedWord("=?utf-8?q?=").has_value());
}

TEST(MIMEDecoding, DecodesTheQTable) {
    // An "=" is decoded only when two hex digits follow it, and is otherwise copied as it stands.
    // In "a=4" it has index 1 and the size is 3, so there is no second digit. The result is raw
    // bytes in the word's charset, which is why "=e9" gives the single byte E9 and not valid
    // UTF-8.
    const struct {
        const char* name;
        std::string_view input, expected;
    } cases[] = {
        {"underscore", "a_b", "a b"},
        {"hex pair", "=3D", "="},
        {"lower-case hex", "=e9", "\xE9"},
        {"equals before non-hex", "=ZZ", "=ZZ"},
        {"equals with one byte after", "a=4", "a=4"},
        {"equals at the end", "a=", "a="},
        {"other bytes copied", "a?b", "a?b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MIMEDecoding::decodeQEncoding(c.input), c.expected);
    }
}

TEST(MIMEDecoding, SplitsParametersOutsideQuotes) {
    using Segments = std::vector<std::string>;
    // An empty value still gives one segment; parseHeaderParameters takes the first segment
    // without checking that there is one.
    EXPECT_EQ(MIMEDecoding::splitHeaderParameters(""), Segments{""});
    // Segments keep their spaces, quotes and backslashes, since unescaping is left to the
    // parameter parser. The escaped quote in the last one does not end the quoted string.
    EXPECT_EQ(MIMEDecoding::splitHeaderParameters(R"(a; b="x;y"; c="q\";r")"), (Segments{"a", R"( b="x;y")", R"( c="q\";r")"}));
    // Outside quotes a backslash escapes nothing, so the semicolon after it still separates.
    EXPECT_EQ(MIMEDecoding::splitHeaderParameters(R"(a;b\;c)"), (Segments{"a", R"(b\)", "c"}));
}

TEST(MIMEDecoding, ParsesHeaderParameters) {
    using Parameters = std::map<std::string, std::string>;
    // Only a text wrapped in quotes has its escapes undone, which is why b\\c without quotes keeps
    // both backslashes. In the row with flag, the segment without "=" and the one with an empty
    // name are skipped, and the second name overwrites the first, leaving 2. Names are lower-cased
    // but parameter texts are not.
    const struct {
        const char* name;
        // An absent value is parsed as an empty one, so both give an empty value and no
        // parameters.
        std::optional<std::string_view> input;
        MIMEDecoding::HeaderParameters expected;
    } cases[] = {
        {"quoted charset", R"(text/html; charset="utf-8")", {"text/html", Parameters{{"charset", "utf-8"}}}},
        {"names and value lower-cased, texts kept", "Text/HTML;\r\n Charset=UTF-8", {"text/html", Parameters{{"charset", "UTF-8"}}}},
        {"quoted semicolon", R"(attachment; filename="a;b.txt")", {"attachment", Parameters{{"filename", "a;b.txt"}}}},
        {"quoted specials", R"(attachment; filename="say \"hi\" \\ bye.txt")",
         {"attachment", Parameters{{"filename", R"(say "hi" \ bye.txt)"}}}},
        {"unquoted text taken as it stands", R"(x; a=b\\c)", {"x", Parameters{{"a", R"(b\\c)"}}}},
        {"no equals, empty name, repeated name", "inline; flag; =x; name=1; name=2", {"inline", Parameters{{"name", "2"}}}},
        {"spaces around the equals sign", "inline; size = 42 ", {"inline", Parameters{{"size", "42"}}}},
        // RFC 2231 forms keep their raw names and texts.
        {"rfc 2231 continuations and charset", R"(attachment; filename*0*=UTF-8''caf%C3%A9; filename*1=".txt")",
         {"attachment", Parameters{{"filename*0*", "UTF-8''caf%C3%A9"}, {"filename*1", ".txt"}}}},
        {"encoded word left as it is", R"(attachment; filename="=?utf-8?Q?a?=")",
         {"attachment", Parameters{{"filename", "=?utf-8?Q?a?="}}}},
        {"absent", std::nullopt, {"", {}}},
        {"empty", "", {"", {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MIMEDecoding::parseHeaderParameters(c.input), c.expected);
    }
}

TEST(MIMEDecoding, ParsesAddressLists) {
    using Addresses = std::vector<MailAddress>;
    // A colon before any "@" discards the text so far as a group name, and a semicolon separates
    // like a comma. "Undisclosed recipients:;" therefore leaves two empty pieces, and neither is
    // an address. Without the closing angle bracket the whole piece is tried as an address, and
    // the spaces in it make it implausible. The line break in "<a@b\n.c>" is not followed by white
    // space, so unfolding keeps it and the address is refused.
    const struct {
        const char* name;
        // The row with parentheses inside quotes needs the raw string delimiter x, because its
        // text contains a closing parenthesis followed by a quote, which would end a plain raw
        // string.
        std::optional<std::string_view> input;
        // Pieces that are not plausible addresses are left out without an error, so the list can
        // be shorter than the number of pieces.
        Addresses expected;
    } cases[] = {
        {"quoted comma", R"("Doe, John" <john@example.com>, jane@example.com)",
         {{"Doe, John", "john@example.com"}, {std::nullopt, "jane@example.com"}}},
        {"group of two", "Team: a@example.com, b@example.com;", {{std::nullopt, "a@example.com"}, {std::nullopt, "b@example.com"}}},
        {"empty group", "Undisclosed recipients:;", {}},
        {"group then address", "Team: a@example.com; c@example.com", {{std::nullopt, "a@example.com"}, {std::nullopt, "c@example.com"}}},
        {"name in a comment", "ann@example.com (Ann Lee)", {{"Ann Lee", "ann@example.com"}}},
        {"comma inside a comment", "ann@example.com (Lee, Ann), bob@example.com",
         {{"Lee, Ann", "ann@example.com"}, {std::nullopt, "bob@example.com"}}},
        {"parentheses inside quotes", R"x("Lee, Ann (work)" <ann@example.com>)x", {{"Lee, Ann (work)", "ann@example.com"}}},
        {"angle brackets alone", "<Ann@Example.COM>", {{std::nullopt, "Ann@Example.COM"}}},
        {"missing closing angle", "Ann Lee <ann@example.com", {}},
        {"implausible email in angles", "Ann <ann>, bob@example.com", {{std::nullopt, "bob@example.com"}}},
        {"control characters in angles", "<a@b\n.c>, <a@b\x7F.c>, Ann <a\t@b.c>, d@e\x01.f", {}},
        {"no domain, no local part, spaced at", "ann@, @example.com, ann @example.com", {}},
        {"apostrophes around the name", "'Ann Lee' <ann@example.com>", {{"Ann Lee", "ann@example.com"}}},
        {"escaped quotes in the name", R"("Ann \"The Boss\" Lee" <ann@example.com>)", {{R"(Ann "The Boss" Lee)", "ann@example.com"}}},
        {"encoded name", "=?utf-8?Q?J=C3=B6rg?= <jorg@example.com>", {{"Jörg", "jorg@example.com"}}},
        {"empty quoted name", R"("" <ann@example.com>)", {{std::nullopt, "ann@example.com"}}},
        {"empty pieces skipped", "a@example.com,, ,b@example.com", {{std::nullopt, "a@example.com"}, {std::nullopt, "b@example.com"}}},
        {"absent", std::nullopt, {}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MIMEDecoding::parseAddressList(c.input), c.expected);
    }
}

TEST(MIMEDecoding, SplitsALongAddressFollowedByColons) {
    // Once a piece holds an "@", a ":" is no group name's end; each one used to search the piece again.
    const std::size_t length = bySize<std::size_t>(5'000'000, 50'000);
    // The colons stay in the address: the plausibility check wants an "@" that is neither first
    // nor last, and no spaces or control characters, so it accepts them.
    const std::string first = std::string(length, 'a') + "@example.com" + std::string(length, ':');
    const auto addresses = MIMEDecoding::parseAddressList(first + ", bob@example.com");
    // The comma must still split here, and the second address shows that a long run of colons does
    // not swallow what follows.
    EXPECT_EQ(addresses, (std::vector<MailAddress>{{std::nullopt, first}, {std::nullopt, "bob@example.com"}}));
}

TEST(MIMEDecoding, FindsFirstUnquotedCharacter) {
    // The "<" at index 2 lies inside the quotes; the quoted string ends at 4 and the next one is
    // at 6. parseAddress relies on this to find where the address starts after a quoted name.
    EXPECT_EQ(MIMEDecoding::firstUnquotedIndex('<', R"("a<b" <c@d>)"), 6u);
    // The escaped quote at index 3 does not close the string, so the "<" at 4 is still quoted and
    // the answer is 8.
    EXPECT_EQ(MIMEDecoding::firstUnquotedIndex('<', R"("a\"<b" <c@d>)"), 8u);
    EXPECT_EQ(MIMEDecoding::firstUnquotedIndex('<', R"("a<b")"), std::nullopt);
}

TEST(MIMEDecoding, CleansDisplayNames) {
    // Quoted strings are read as their content and any backslash in them drops out, so a\b becomes
    // ab; outside them only an escaped quote or backslash is undone. A quote that never closes, or
    // that stands in a comment, is kept as text. Apostrophes are removed last, after decoding, so
    // those that come out of an encoded word go too.
    const struct {
        const char* name;
        std::string_view input;
        // A name that is empty after trimming counts as no name at all, so callers do not get an
        // empty string.
        std::optional<std::string> expected;
    } cases[] = {
        {"trimmed", "  Ann  ", "Ann"},
        {"quotes removed", R"("Ann Lee")", "Ann Lee"},
        {"escapes undone without quotes too", R"(Ann \"A\" \\ Lee)", R"(Ann "A" \ Lee)"},
        {"apostrophes after decoding", "=?utf-8?Q?'Ann'?=", "Ann"},
        {"only spaces inside quotes", R"("   ")", std::nullopt},
        {"single quote character kept", R"(")", R"(")"},
        // RFC 5322 section 3.2.5: a phrase's quoted strings are read as their content wherever
        // they stand, beside encoded words too.
        {"a quoted string after an encoded word", R"(=?UTF-8?B?UGVyc8O2bg==?= "0, Team")", "Persön 0, Team"},
        {"quoted pairs in a quoted string after an encoded word",
         R"(=?UTF-8?B?TcO8bGxlci1Mw7xkZW5zY2hlaWR0LCBKw7xyZ2Vu?= "\"Dr.\"")",
         R"(Müller-Lüdenscheidt, Jürgen "Dr.")"},
        {"quoted strings between atoms and encoded words", R"("Dr." =?UTF-8?B?Wm/DqyBTdHLDtm0=?= "(Lund) Ann" Lee)",
         "Dr. Zoë Ström (Lund) Ann Lee"},
        {"every quoted pair undone inside quotes", R"("a\b\"c\\" d)", R"(ab"c\ d)"},
        {"an encoded word inside quotes, as mailers write it", R"("=?UTF-8?B?UGVyc8O2bg==?=" Lee)", "Persön Lee"},
        {"a quote inside a comment is text", R"(Ann (say "hi) "Lee")", R"(Ann (say "hi) Lee)"},
        {"a quote left open is text", R"("Ann" "Lee)", R"(Ann "Lee)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MIMEDecoding::cleanDisplayName(c.input), c.expected);
    }
}

// What Python's email package (default policy) reads as the subject or the first sender's name
// of a message with this header, through tools/parse_mail.py; absent when python3 is missing.
std::optional<std::string> readByPython(std::string_view field, std::string_view value) {
    std::string message = std::string(field) + ": " + std::string(value) + "\r\n";
    // A subject row brings no sender of its own, so one is added; a From row must not get a second
    // one, as the first sender's name is what is read.
    if (field != "From") message += "From: ann@example.com\r\n";
    // The leading line break is the empty line that ends the headers.
    message += "\r\nbody\r\n";
    const auto parsed = detail::readMail(detail::MailReader::pythonDefault, message);
    if (!parsed) return std::nullopt;
    // The checked at() calls throw when the answer lacks a field or a sender, so a changed format
    // fails the test instead of comparing an empty name.
    if (field == "From") return parsed->at("from").at(0).at("name").get<std::string>();
    return parsed->at("subject").get<std::string>();
}

// Split characters, the charset labels that mail carries beyond IANA's names, and folded lines:
// each reads as a user expects, and as Python reads it. Python knows some labels under other
// names only, and joins split words only in UTF-8; `python` then holds the same text as Python
// can read it.
TEST(MIMEDecoding, ReadsRealWorldHeadersAsPythonDoes) {
    // In the first row the bytes C3 and BC of "ü" stand in separate words. Each is invalid alone,
    // so the bytes of neighbouring words in one charset are joined before decoding. If the
    // charsets differ or text stands between, the run ends first: the lone C3 becomes U+FFFD, and
    // BC read as ISO-8859-1 is "¼".
    const struct {
        const char* name;
        std::string_view field, value, expected;
        // Rows that leave this out have no value here, and Python then gets the same header text
        // as our decoder.
        std::optional<std::string_view> python{};
    } cases[] = {
        {"a character split across q words", "Subject", "=?UTF-8?Q?Gr=C3?= =?UTF-8?Q?=BC=C3=9Fe?=", "Grüße"},
        {"a character split across b words", "Subject", "=?UTF-8?B?R3LD?= =?UTF-8?B?vMOfZQ==?=", "Grüße"},
        {"a split across a q and a b word", "Subject", "=?utf-8?Q?Gr=C3?= =?UTF-8?B?vMOfZQ==?=", "Grüße"},
        {"an emoji split in three", "Subject", "=?UTF-8?B?8J8=?= =?UTF-8?B?mA==?= =?UTF-8?B?gA==?= hi", "😀 hi"},
        {"a split across a folded line", "Subject", "Re: =?UTF-8?Q?Gr=C3?=\r\n =?UTF-8?Q?=BC=C3=9Fe?=", "Re: Grüße"},
        {"a shift_jis character split in two", "Subject", "=?shift_jis?B?gg==?= =?shift_jis?B?oA==?=", "あ",
         "=?shift_jis?B?gqA=?="},
        {"words in different charsets stay apart", "Subject", "=?UTF-8?Q?a=C3?= =?ISO-8859-1?Q?=BC?=", "a\uFFFD¼"},
        {"words with text between stay apart", "Subject", "=?UTF-8?Q?Gr=C3?= x =?UTF-8?Q?=BC?=",
         "Gr\uFFFD x \uFFFD"},
        {"cp1250", "Subject", "=?cp1250?B?jmx1nW916Gv9IGv58g==?=", "Žluťoučký kůň"},
        {"cp1251", "Subject", "=?cp1251?Q?=CF=F0=E8=E2=E5=F2?=", "Привет"},
        {"cp932", "Subject", "=?cp932?B?k/qWe4zq?=", "日本語"},
        {"cp949", "Subject", "=?cp949?B?x9Gxub7u?=", "한국어"},
        {"cp950", "Subject", "=?cp950?B?pKSk5Q==?=", "中文"},
        {"sjis", "Subject", "=?sjis?B?k/qWe4zq?=", "日本語"},
        {"x-sjis", "Subject", "=?x-sjis?B?g2WDWINn?=", "テスト", "=?shift_jis?B?g2WDWINn?="},
        {"x-gbk", "Subject", "=?x-gbk?B?xOO6ww==?=", "你好", "=?gbk?B?xOO6ww==?="},
        {"x-mac-roman", "Subject", "=?x-mac-roman?Q?caf=8E_cr=8Fme?=", "café crème", "=?mac_roman?Q?caf=8E_cr=8Fme?="},
        {"windows-874", "Subject", "=?windows-874?B?wNLJ0uS3wg==?=", "ภาษาไทย", "=?cp874?B?wNLJ0uS3wg==?="},
        {"a folded subject", "Subject", "Hello\r\n World", "Hello World"},
        {"a subject folded with a tab", "Subject", "Hello\r\n\tWorld", "Hello\tWorld"},
        {"a folded subject of encoded words", "Subject", "=?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\r\n =?UTF-8?Q?_aus_K=C3=B6ln?=",
         "Grüße aus Köln"},
        {"a fold between text and a word", "Subject", "Re:\r\n =?UTF-8?Q?caf=C3=A9?=", "Re: café"},
        {"a folded quoted name", "From", "\"Doe,\r\n John\" <john@example.com>", "Doe, John"},
        {"a folded encoded name", "From", "Ann\r\n =?UTF-8?Q?M=C3=BCller?=\r\n <ann@example.com>", "Ann Müller"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.field == "From") {
            // Names go through the full address path, so unfolding, splitting, quotes and encoded
            // words are tested together.
            const auto addresses = MIMEDecoding::parseAddressList(c.value);
            // The next line indexes the list, so the test must stop here when it is empty.
            ASSERT_EQ(addresses.size(), 1u);
            // The name is optional, and an absent one compares unequal to the expected text.
            EXPECT_EQ(addresses[0].name, c.expected);
        } else {
            EXPECT_EQ(MIMEDecoding::decodeEncodedWords(c.value), c.expected);
        }
        const auto python = readByPython(c.field, c.python.value_or(c.value));
        // GTEST_SKIP returns from the whole test and not just from this row, so the row's own
        // expectation has to come before it.
        if (!python) GTEST_SKIP() << "python3 is not installed";
        // Python's answer is compared with the expected text and not with our result, so a failure
        // shows which of the two readers differs.
        EXPECT_EQ(*python, c.expected);
    }
}

// Unfolding removes just the line break and keeps the white space after it. In the last input "\n
// c" becomes " c" and "\r\td" becomes "\td", while the break before "b" and the one at the very
// end stay, because no space or tab follows them.
TEST(MIMEDecoding, UnfoldsStructuredValues) {
    using Parameters = std::map<std::string, std::string>;
    // Both folds go before the value is split, so the one inside the quotes leaves a single space
    // in the file name.
    EXPECT_EQ(MIMEDecoding::parseHeaderParameters("attachment;\r\n filename=\"Annual\r\n report.pdf\""),
              (MIMEDecoding::HeaderParameters{"attachment", Parameters{{"filename", "Annual report.pdf"}}}));
    // parseAddress unfolds its own input, so it can be called without splitting a list first.
    EXPECT_EQ(MIMEDecoding::parseAddress("Ann\r\n Lee <ann@example.com>"), (MailAddress{"Ann Lee", "ann@example.com"}));
    // Only a line break followed by white space is a fold; unix line endings fold too.
    EXPECT_EQ(MIMEDecoding::decodeEncodedWords("a\r\nb\n c\r\td\r\n"), "a\r\nb c\td\r\n");
}

}  // namespace
}  // namespace velmo
