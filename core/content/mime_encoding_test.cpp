/*
 * Pins down the exact bytes the outgoing-mail writer produces. Most tests walk a table of named
 * cases and compare whole strings, with the case name put into the trace so that a failure tells
 * which row broke. Where exact text matters less than a rule, they check the rule instead: no
 * stray control bytes, line and word lengths, or text that comes back unchanged through
 * MIMEDecoding. Fields that may be folded are cut by linesOf, which the safety check and the
 * length checks both rely on. The date tests take fixed offsets, except for one fixture that sets
 * TZ for the whole process and puts it back afterwards.
 */
#include "core/content/mime_encoding.hpp"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/content/mime_decoding.hpp"
#include "core/content/time_zone.hpp"
#include "core/store/mail_address.hpp"
#include "platform/text/repeated_text.hpp"

namespace velmo {
namespace {

using Words = std::vector<std::string>;

// Cuts a field at "\r\n" and leaves the leading space on each continuation line, so callers can
// check it and count it in the length. The text after the last break is added even when empty: "S:
// a\r\n" gives "S: a" and "", and the empty line then fails the continuation check, which is how a
// final line break is caught.
std::vector<std::string> linesOf(const std::string& field) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = field.find("\r\n"); end != std::string::npos; end = field.find("\r\n", start)) {
        lines.push_back(field.substr(start, end - start));
        // Skips both bytes of the break. A lone CR or LF is no break here and stays inside its
        // line, where the control-byte check finds it.
        start = end + 2;
    }
    lines.push_back(field.substr(start));
    return lines;
}

// A field is safe when its only line breaks are folds ("\r\n" and a space) and no other
// control character is left anywhere.
void expectOneSafeField(const std::string& field) {
    const auto lines = linesOf(field);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(field);
        if (i > 0) {
            // A line that starts without a space would be read as a new header field, which is
            // what an injected "Bcc:" would look like.
            EXPECT_TRUE(lines[i].starts_with(" ")) << "line " << i << " is not a continuation";
        }
        // The byte has to be unsigned: with a signed char, bytes from 0x80 up are negative, would
        // count as less than 0x20, and every non-ASCII letter that sanitizeHeaderValue keeps would
        // fail.
        for (unsigned char c : lines[i]) {
            EXPECT_FALSE(c < 0x20 || c == 0x7F) << "control byte " << int(c);
        }
        // U+0085 is C2 85 in UTF-8, and both bytes lie above 0x7F, so the loop over single bytes
        // can't see it.
        EXPECT_EQ(lines[i].find("\xC2\x85"), std::string::npos) << "next-line control left in";
    }
}

// CR and LF are replaced one by one, so "\r\n" gives two spaces, and trimming comes after that
// replacement: "\r\nHi\n" ends up as "Hi". The NUL case passes a length of 5, since a plain
// literal would end at the NUL. Some literals are split in two because a hex escape takes in every
// hex digit that follows: "\x7f" directly before "c" would read as one longer escape.
TEST(MIMEEncoding, SanitizesHeaderValues) {
    const struct {
        const char* name;
        std::string input, expected;
    } cases[] = {
        {"plain text stays", "Hello there", "Hello there"},
        {"line break becomes a space", "Hello\r\nthere", "Hello  there"},
        {"lone LF and CR become spaces", "a\nb\rc", "a b c"},
        {"tab becomes a space", "a\tb", "a b"},
        {"NUL and DEL are removed", std::string("a\0b\x7f" "c", 5), "abc"},
        {"other C0 controls are removed", "a\x01\x1b\x1f" "b", "ab"},
        {"C1 controls are removed", "a\xC2\x85" "b\xC2\x9F", "ab"},
        {"surrounding spaces and tabs go", " \t Hi \t ", "Hi"},
        {"surrounding no-break and ideographic spaces go", "\xC2\xA0Hi\xE3\x80\x80", "Hi"},
        {"line breaks at the ends are trimmed after becoming spaces", "\r\nHi\n", "Hi"},
        {"invalid UTF-8 is repaired", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"non-ASCII letters stay", "Grüße", "Grüße"},
        {"only whitespace gives empty", " \r\n\t ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MIMEEncoding::sanitizeHeaderValue(c.input), c.expected);
    }
}

// Sends each value through every place where a caller's text enters a field: display name,
// address, plain text, token, parameter and filename. Only the shape of the result is checked, so
// a function may clean a value or leave it out, and both pass. A new function that writes header
// lines belongs in this loop too.
TEST(MIMEEncoding, NoValueCanAddAHeaderLine) {
    // The string of 90 letters is longer than a line, so folding and cleaning have to work on the
    // same value. The one with a NUL needs its length of 7 spelled out to keep what follows the
    // NUL.
    const std::string hostile[] = {
        "x\r\nBcc: evil@example.com",
        "x\nBcc: evil@example.com",
        "x\rBcc: evil@example.com",
        "\r\n\r\n<html>body</html>",
        "Grüße\r\nBcc: evil@example.com",
        "x\xC2\x85" "Bcc: evil@example.com",
        std::string("x\0\r\n\x7f\x0b\x0c", 7),
        "\"quoted\r\n\\\"\"",
        "a <b@c>, d\r\n\tX-Injected: yes",
        std::string(90, 'w') + "\r\nX-Injected: yes",
    };
    for (const std::string& value : hostile) {
        SCOPED_TRACE(value);
        // The same value stands as name and as email, so cleaning only one of the two would not be
        // enough.
        const MailAddress address{value, value};
        expectOneSafeField(MIMEEncoding::sanitizeHeaderValue(value));
        expectOneSafeField(MIMEEncoding::textHeader("Subject", value));
        expectOneSafeField(MIMEEncoding::addressHeader("To", {address, MailAddress{std::nullopt, value}}));
        expectOneSafeField(MIMEEncoding::tokenListHeader("References", {value, value}));
        expectOneSafeField(MIMEEncoding::foldHeader("X-Test", {value, value}));
        expectOneSafeField(MIMEEncoding::parameterHeader(
            "Content-Disposition", value, MIMEEncoding::filenameParameters("filename", value)));
        expectOneSafeField(MIMEEncoding::parameterHeader("Content-Type", "text/plain", {value, value}));
    }
}

TEST(MIMEEncoding, DetectsNonASCII) {
    EXPECT_FALSE(MIMEEncoding::containsNonASCII(""));
    // DEL is 0x7F, the last ASCII code, so it marks the edge: the answer turns true from byte 0x80
    // on.
    EXPECT_FALSE(MIMEEncoding::containsNonASCII(std::string("plain\x7f", 6)));
    EXPECT_TRUE(MIMEEncoding::containsNonASCII("caf\xC3\xA9"));
}

// The full word length is 64 because 39 bytes give 52 base64 characters, and "=?UTF-8?B?" and "?="
// add 12. Twenty "é" are 40 bytes, and a cut has to fall on a multiple of both two and three, so
// the first word takes 36 bytes and the last takes 4. The "e" with 20 combining accents is a
// single character of 41 bytes; it is cut after 1 + 19 * 2 = 39 bytes, between two accents.
TEST(MIMEEncoding, SplitsEncodedWordsBetweenCharacters) {
    const struct {
        const char* name;
        std::string input;
        Words expected;
    } cases[] = {
        {"empty text gives no words", "", {}},
        {"100 ASCII letters give words of 39, 39 and 22 bytes",
         std::string(100, 'a'),
         {"=?UTF-8?B?YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFh?=",
          "=?UTF-8?B?YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFh?=",
          "=?UTF-8?B?YWFhYWFhYWFhYWFhYWFhYWFhYWFhYQ==?="}},
        {"two-byte letters are never cut in half, and only the last word is padded",
         [] { std::string s; for (int i = 0; i < 20; ++i) s += "é"; return s; }(),
         {"=?UTF-8?B?w6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOp?=", "=?UTF-8?B?w6nDqQ==?="}},
        {"a character of 40 bytes or more is split between its scalars",
         [] { std::string s = "e"; for (int i = 0; i < 20; ++i) s += "\xCC\x81"; return s; }(),
         {"=?UTF-8?B?ZcyBzIHMgcyBzIHMgcyBzIHMgcyBzIHMgcyBzIHMgcyBzIHMgcyB?=", "=?UTF-8?B?zIE=?="}},
        {"short text is one word", "Zoë Ström", {"=?UTF-8?B?Wm/DqyBTdHLDtm0=?="}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MIMEEncoding::encodedWords(c.input), c.expected);
    }
}

// Checks the round trip instead of fixed words: each word is decoded alone, and the pieces joined
// in order must equal the input byte for byte. The inputs are picked by where their characters
// end, since a base64 word can only stop at a multiple of three bytes.
TEST(MIMEEncoding, EncodedWordsGiveBackTheTextWhateverTheReaderJoins) {
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6";
    // Four emoji of 4 bytes and three joiners of 3 bytes make 25. Two families have character ends
    // at 25 and 50 only, neither a multiple of three within 39 bytes, so this case needs the
    // "=?UTF-8?Q?" words. If the literal changed size, it would no longer test that.
    ASSERT_EQ(family.size(), 25u);
    // After these four ASCII bytes the characters end at 4, 7, 10 and so on, never at a multiple
    // of three. The only such end is after "Re:", at 3.
    std::string japanese = "Re: ";
    for (int i = 0; i < 30; ++i) japanese += "会議";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a family emoji is one character of 25 bytes", family + family},
        {"three-byte letters after four ASCII bytes", japanese},
        {"mixed widths", "Grüße aus Köln – 東京 und Zürich, Straße 5 – ☕ " + family},
        {"ASCII only", std::string(100, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Words words = MIMEEncoding::encodedWords(c.text);
        std::string joined;
        for (std::size_t i = 0; i < words.size(); ++i) {
            SCOPED_TRACE(words[i]);
            EXPECT_LE(words[i].size(), 64u);
            // Readers that join adjacent words' base64 before decoding stop at padding.
            if (i + 1 < words.size() && words[i].starts_with("=?UTF-8?B?")) {
                // The search starts at 10 to step over "=?UTF-8?B?", which itself begins with "=".
                // The first "=" found must then be the one in the closing "?="; any padding would
                // be found earlier.
                EXPECT_EQ(words[i].find('=', 10), words[i].size() - 1);
            }
            // Each word alone decodes to whole characters (RFC 2047 section 5).
            const auto decoded = MIMEDecoding::decodeEncodedWord(words[i]);
            // An assertion that ends the test, because the lines below dereference the optional.
            ASSERT_TRUE(decoded.has_value());
            EXPECT_TRUE(decoded->rest.empty());
            // None of the inputs holds U+FFFD, so one in the decoded text means that a scalar was
            // cut between two words.
            EXPECT_EQ(decoded->text.find("\xEF\xBF\xBD"), std::string::npos);
            joined += decoded->text;
        }
        EXPECT_EQ(joined, c.text);
    }
}

// The name and its colon and space take 3 bytes, and each later token costs one more for its
// space. So 3 + 10 + 1 + 64 = 78 stays and 79 folds. A first token of 77 would make 80 on the
// name's line but 78 on its own, so it moves; one of 100 fits neither, so moving it gains nothing.
// At 996 the hard limit decides: 999 bytes beside the name, 997 on its own line.
TEST(MIMEEncoding, FoldsBelow79Bytes) {
    // The number in each name is the token's length, from which the expected folds follow.
    const std::string a10(10, 'a'), a64(64, 'b'), a65(65, 'c'), a75(75, 'd'), a77(77, 'f'), a100(100, 'e');
    // 39 bytes fill exactly one encoded word, so front() is the whole result. With the name it
    // takes 67 bytes; ten more and a space make 78, which a plain line could keep but a line with
    // an encoded word can't.
    const std::string word64 = MIMEEncoding::encodedWords(std::string(39, 'w')).front();
    const struct {
        const char* name;
        Words tokens;
        std::string expected;
    } cases[] = {
        {"no tokens", {}, "S:"},
        {"a line of 78 bytes stays", {a10, a64}, "S: " + a10 + " " + a64},
        {"a line of 79 bytes folds", {a10, a65}, "S: " + a10 + "\r\n " + a65},
        {"a token filling the first line leaves the next to a new line", {a75, "x"}, "S: " + a75 + "\r\n x"},
        {"an overlong first token stays on the first line", {a100, "x"}, "S: " + a100 + "\r\n x"},
        {"a first token past 998 bytes on the first line moves to its own",
         {std::string(996, 'g')},
         "S:\r\n " + std::string(996, 'g')},
        {"an overlong later token gets a line of its own", {"x", a100, "y"}, "S: x\r\n " + a100 + "\r\n y"},
        {"a first token that fits the next line moves there", {a77}, "S:\r\n " + a77},
        // RFC 2047 section 2: a line holding encoded words stays within 76 characters.
        {"a line with an encoded word folds at 76", {word64, a10}, "S: " + word64 + "\r\n " + a10},
        {"a line of 76 with an encoded word stays", {word64, "1234567"}, "S: " + word64 + " 1234567"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MIMEEncoding::foldHeader("S", c.tokens), c.expected);
    }
}

// Each boundary between tokens is a place where foldHeader may break the line, so these cases fix
// where a name may be folded as much as how it is spelled. In the long quoted name the opening
// quote sits on the first token and the closing one on the last. The four "ö a" parts show when
// one encoded word wins: word by word they take 84 bytes, too many for a line, while the whole
// name is 22 bytes and fits one word of 44. The longer "Dr." name is 52 bytes, over the 39 one
// word holds, so it keeps several tokens.
TEST(MIMEEncoding, WritesAddressTokens) {
    const struct {
        const char* name;
        MailAddress address;
        Words expected;
    } cases[] = {
        {"no name gives the bare address", {std::nullopt, "ann@example.com"}, {"ann@example.com"}},
        {"an empty name gives the bare address", {"  ", "ann@example.com"}, {"ann@example.com"}},
        {"a name equal to the address apart from case gives the bare address",
         {"Ann@Example.COM", "ann@example.com"},
         {"ann@example.com"}},
        {"a plain two-word name stays unquoted", {"Ann Lee", "ann@example.com"}, {"Ann Lee", "<ann@example.com>"}},
        {"a name with a comma is quoted", {"Lee, Ann", "ann@example.com"}, {"\"Lee, Ann\"", "<ann@example.com>"}},
        {"a name with a dot is quoted", {"Ann J. Lee", "a@b.c"}, {"\"Ann J. Lee\"", "<a@b.c>"}},
        {"quotes and backslashes are escaped inside the quotes",
         {"Ann \"the\" \\Lee", "a@b.c"},
         {"\"Ann \\\"the\\\" \\\\Lee\"", "<a@b.c>"}},
        {"a non-ASCII name becomes encoded words", {"Zoë Ström", "zoe@example.com"},
         {"=?UTF-8?B?Wm/DqyBTdHLDtm0=?=", "<zoe@example.com>"}},
        {"spaces, angle brackets and commas leave the address",
         {"Ann", " <ann @exa\tmple.com>, "},
         {"Ann", "<ann@example.com>"}},
        {"runs of spaces are quoted so readers keep them", {"Ann   Lee", "a@b.c"}, {"\"Ann   Lee\"", "<a@b.c>"}},
        {"a name that looks like an encoded word is encoded itself", {"=?UTF-8?B?RXZpbCBDb3Jw?=", "a@b.c"},
         {"=?UTF-8?B?PT9VVEYtOD9CP1JYWnBiQ0JEYjNKdz89?=", "<a@b.c>"}},
        {"a long name folds at its spaces, inside the quotes too",
         {"Lee, " + std::string(70, 'a') + " " + std::string(70, 'b'), "a@b.c"},
         {"\"Lee,", std::string(70, 'a'), std::string(70, 'b') + "\"", "<a@b.c>"}},
        {"a word too long for a folded line stays itself", {"Ann " + std::string(80, 'n'), "a@b.c"},
         {"Ann", std::string(80, 'n'), "<a@b.c>"}},
        {"a word too long for any line becomes encoded words", {"Ann " + std::string(1000, 'n'), "a@b.c"},
         [] {
             // The expected words come from encodedWords itself, so this case checks only that
             // they stand between the untouched "Ann" and the address; how they are split is
             // covered by the tests above.
             Words words{"Ann"};
             for (const std::string& word : MIMEEncoding::encodedWords(std::string(1000, 'n'))) words.push_back(word);
             words.push_back("<a@b.c>");
             return words;
         }()},
        // A name that fits a folded line is one token, so no fold falls inside it.
        {"ASCII words beside non-ASCII ones stay themselves, quoted where they hold specials",
         {"Dr. Zoë Ström (Lund) Ann", "a@b.c"},
         {"\"Dr.\" =?UTF-8?B?Wm/DqyBTdHLDtm0=?= \"(Lund) Ann\"", "<a@b.c>"}},
        {"a name one encoded word holds is that word where its words would not fit a line",
         {"ö a, ö a, ö a, ö a", "a@b.c"},
         {"=?UTF-8?B?w7YgYSwgw7YgYSwgw7YgYSwgw7YgYQ==?=", "<a@b.c>"}},
        {"a longer name keeps its words apart, to fold between them",
         {"Dr. Zoë Ström (Lund) Ann, Institutionen för fysik", "a@b.c"},
         {"\"Dr.\"", "=?UTF-8?B?Wm/DqyBTdHLDtm0=?=", "\"(Lund) Ann, Institutionen\"", "=?UTF-8?B?ZsO2cg==?=",
          "fysik", "<a@b.c>"}},
        {"an address that is no addr-spec gives nothing", {"Ann", "ann@example.com, eve@example.com"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MIMEEncoding::addressTokens(c.address), c.expected);
    }
}

// Readers disagree on the space between two encoded words (RFC 2047 drops it, Python's default
// policy keeps it), so a name's run too long for one word is split after one of its own spaces,
// and inside a word only where that word is too long for an encoded word of its own.
TEST(MIMEEncoding, SplitsANamesEncodedRunAfterItsSpaces) {
    // These 60 bytes are more than the 39 an encoded word holds, so a cut inside the word can't be
    // avoided. It falls after 18 letters, 36 bytes, the largest count within 39 that is a multiple
    // of both two and three. In the first case the opening piece is 29 bytes, and the next word
    // with its space would make it 48. Three "会議 " are 21 bytes, which base64 takes without
    // padding, while six would be 42.
    const std::string longWord = repeatedText("ö", 30);
    const struct {
        std::string name;
        std::vector<std::string> expected;  // the text each encoded word holds
    } cases[] = {
        {repeatedText("Zoë Ångström-Nilsson ", 3) + "Zoë",
         {"Zoë Ångström-Nilsson Zoë ", "Ångström-Nilsson Zoë ", "Ångström-Nilsson Zoë"}},
        {repeatedText("会議 ", 8) + "会議", {"会議 会議 会議 ", "会議 会議 会議 ", "会議 会議 会議"}},
        {"Åsa " + longWord + " Åsa",
         {"Åsa ", repeatedText("ö", 18), repeatedText("ö", 12) + " ", "Åsa"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Words tokens = MIMEEncoding::addressTokens({c.name, "a@b.c"});
        ASSERT_FALSE(tokens.empty());
        std::vector<std::string> held;
        // Stops before the last token, which is the address in angle brackets. Every word of these
        // names holds non-ASCII, so each token before it has to decode as an encoded word.
        for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
            SCOPED_TRACE(tokens[i]);
            EXPECT_LE(tokens[i].size(), 64u);
            const auto decoded = MIMEDecoding::decodeEncodedWord(tokens[i]);
            ASSERT_TRUE(decoded.has_value());
            EXPECT_TRUE(decoded->rest.empty());
            held.push_back(decoded->text);
        }
        EXPECT_EQ(held, c.expected);
    }
}

// The comma is part of the address token, so no fold can part the two, but a fold may fall between
// a name and its address. The first line is 76 bytes up to "Person 2"; its address with the comma
// and a space would add 23, so it moves down.
TEST(MIMEEncoding, FoldsAddressListsBetweenAddresses) {
    std::vector<MailAddress> addresses;
    for (int i = 0; i < 6; ++i) addresses.push_back({"Person " + std::to_string(i), "person" + std::to_string(i) + "@example.com"});
    const std::string field = MIMEEncoding::addressHeader("To", addresses);
    EXPECT_EQ(field,
              "To: Person 0 <person0@example.com>, Person 1 <person1@example.com>, Person 2\r\n"
              " <person2@example.com>, Person 3 <person3@example.com>, Person 4\r\n"
              " <person4@example.com>, Person 5 <person5@example.com>");
    for (const std::string& line : linesOf(field)) EXPECT_LT(line.size(), 79u);
    // With no tokens the field ends at the colon, without a trailing space.
    EXPECT_EQ(MIMEEncoding::addressHeader("Cc", {}), "Cc:");
}

// Unlike a display name, a value is encoded as a whole: one "ü" also takes the plain "aus" along.
// The limit for a word is the folded line, too: 78 letters and the leading space make 79, so the
// value is encoded, whereas a name keeps a bare word of 80. With "see " that value is 82 bytes,
// split into 39, 39 and 4. The long subject folds at 77 bytes because " team" would make 82.
TEST(MIMEEncoding, WritesTextFields) {
    const struct {
        const char* name;
        std::string value, expected;
    } cases[] = {
        {"an empty subject has nothing after the colon", "", "Subject:"},
        {"runs of spaces become single spaces", "  Lunch  on   Friday ", "Subject: Lunch on Friday"},
        {"one non-ASCII letter encodes the whole value", "Grüße aus Köln",
         "Subject: =?UTF-8?B?R3LDvMOfZSBhdXMgS8O2bG4=?="},
        {"a long ASCII subject folds between words",
         "The quarterly numbers are in and they look better than anyone on the team expected",
         "Subject: The quarterly numbers are in and they look better than anyone on the\r\n"
         " team expected"},
        {"text that looks like an encoded word is encoded itself", "=?UTF-8?B?RXZpbA==?=",
         "Subject: =?UTF-8?B?PT9VVEYtOD9CP1JYWnBiQT09Pz0=?="},
        {"a word too long for any line makes the value encoded words", "see " + std::string(78, 'w'),
         "Subject: =?UTF-8?B?c2VlIHd3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3?=\r\n"
         " =?UTF-8?B?d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3d3?=\r\n"
         " =?UTF-8?B?d3d3dw==?="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MIMEEncoding::textHeader("Subject", c.value), c.expected);
    }
}

// An entry of blanks is empty once cleaned and is dropped like an empty one, so no double space is
// left in its place.
TEST(MIMEEncoding, WritesTokenListsWithoutEmptyEntries) {
    EXPECT_EQ(MIMEEncoding::tokenListHeader("References", {"<a@x>", "", "  ", "<b@x>"}), "References: <a@x> <b@x>");
    // A value too long for any line (RFC 5322 section 2.1.1) is left out too.
    const std::string longest = "<" + std::string(995, 'i') + ">", tooLong = "<" + std::string(996, 'i') + ">";
    // The leading space of a folded line counts: the kept value is 997 bytes and makes a line of
    // exactly 998, while one letter more makes 999 and drops the value, though it is itself only
    // 998 long. The entries around it are still written.
    EXPECT_EQ(MIMEEncoding::tokenListHeader("References", {"<a@x>", tooLong, longest}),
              "References: <a@x>\r\n " + longest);
    EXPECT_EQ(MIMEEncoding::tokenListHeader("References", {}), "References:");
}

TEST(MIMEEncoding, WritesParameterFields) {
    EXPECT_EQ(MIMEEncoding::parameterHeader("Content-Type", "text/plain", {}), "Content-Type: text/plain");
    // The ";" belongs to the item before it and the last item gets none, so a fold never puts a
    // ";" at the start of a line.
    EXPECT_EQ(MIMEEncoding::parameterHeader("Content-Type", "text/plain", {"charset=utf-8", "format=flowed"}),
              "Content-Type: text/plain; charset=utf-8; format=flowed");

    // "Content-Type: application/pdf;" is 30 bytes: a parameter of 47 bytes fits, one of 48 moves.
    const std::string fits = "name=\"" + std::string(40, 'a') + "\"";
    const std::string moves = "name=\"" + std::string(41, 'a') + "\"";
    // 30 bytes, a space and 47 make 78, the longest line allowed; one letter more gives 79 and the
    // parameter folds.
    EXPECT_EQ(MIMEEncoding::parameterHeader("Content-Type", "application/pdf", {fits}),
              "Content-Type: application/pdf; " + fits);
    EXPECT_EQ(MIMEEncoding::parameterHeader("Content-Type", "application/pdf", {moves}),
              "Content-Type: application/pdf;\r\n " + moves);
}

// In quotes the 74-byte name would need 81 bytes with its parameter name, so it is split. The
// first section spends 15 bytes on "name*0*=UTF-8''" and takes 61 letters, 76 in all, which leaves
// two for the leading space and the ";". The charset is written in the first section only. In the
// percent-encoded form "=" and "?" are escaped as well, so no "=?" is left for a reader to decode.
TEST(MIMEEncoding, WritesFilenameParameters) {
    const struct {
        const char* name;
        std::string filename;
        Words expected;
    } cases[] = {
        {"a short ASCII name is quoted, quotes and backslashes escaped", "say \"hi\" \\ me.txt",
         {"name=\"say \\\"hi\\\" \\\\ me.txt\""}},
        {"a non-ASCII name takes the RFC 2231 form", "Bericht – März.pdf",
         {"name*=UTF-8''Bericht%20%E2%80%93%20M%C3%A4rz.pdf"}},
        {"an ASCII name that looks like an encoded word is percent-encoded", "=?UTF-8?B?ZXZpbC5leGU=?=",
         {"name*=UTF-8''%3D%3FUTF-8%3FB%3FZXZpbC5leGU%3D%3F%3D"}},
        {"an ASCII name too long for a quoted line takes RFC 2231 sections", std::string(70, 'a') + ".txt",
         {"name*0*=UTF-8''" + std::string(61, 'a'), "name*1*=" + std::string(9, 'a') + ".txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MIMEEncoding::filenameParameters("name", c.filename), c.expected);
    }
}

// 200 letters of two bytes, each byte written as three characters, give 1200 characters, enough
// for many sections. The test doesn't fix their number, only that they are numbered from 0 without
// gaps, fit their lines and join to the full value.
TEST(MIMEEncoding, SplitsLongFilenamesIntoRFC2231Sections) {
    std::string filename;
    for (int i = 0; i < 200; ++i) filename += "ü";
    filename += " v2.pdf";
    const Words sections = MIMEEncoding::filenameParameters("filename", filename);
    ASSERT_GT(sections.size(), 1u);
    std::string joined;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::string head = "filename*" + std::to_string(i) + "*=";
        // Has to end the test on failure, since the value is cut off by the length of this head
        // just below.
        ASSERT_TRUE(sections[i].starts_with(head)) << sections[i];
        // Each section fits a folded line of its own, with its leading space and ";".
        EXPECT_LE(sections[i].size() + 2, 78u) << sections[i];
        // "ü" is C3 BC, so a section that ended in "%C3" would have cut a letter in half.
        const std::string value = sections[i].substr(head.size());
        // Sections end between characters: some readers decode each one on its own.
        EXPECT_TRUE(value.ends_with("%BC") || value.ends_with(".pdf")) << value;
        joined += value;
    }
    std::string expected = "UTF-8''";
    for (int i = 0; i < 200; ++i) expected += "%C3%BC";
    // The joined value may hold "UTF-8''" just once, so a section that repeated the charset would
    // fail here.
    EXPECT_EQ(joined, expected + "%20v2.pdf");

    const std::string field = MIMEEncoding::parameterHeader("Content-Disposition", "attachment", sections);
    for (const std::string& line : linesOf(field)) EXPECT_LE(line.size(), 78u) << line;
}

TEST(MIMEEncoding, AcceptsOnlyOneAddrSpec) {
    const struct {
        const char* name;
        std::string email;
        std::optional<std::string> expected;
    } cases[] = {
        {"a plain address", "ann@example.com", "ann@example.com"},
        {"atext specials in the local part", "o'brien+tag=x@example.com", "o'brien+tag=x@example.com"},
        {"spaces and angle brackets are cleaned away", " <ann @exa\tmple.com> ", "ann@example.com"},
        {"a non-ASCII domain in its IDNA form", "info@bücher.de", "info@xn--bcher-kva.de"},
        {"no at sign", "ann", std::nullopt},
        {"empty", "", std::nullopt},
        {"a second address after a line break", "ann@example.com\r\nBcc: eve@example.com", std::nullopt},
        {"two addresses joined by a comma", "eve@example.com, ann@example.com", std::nullopt},
        {"group syntax", "Friends:eve@example.com;", std::nullopt},
        {"an unclosed comment", "ann@example.com (work", std::nullopt},
        {"a closed comment", "ann(x)@example.com", std::nullopt},
        {"a quoted local part", "\"ann lee\"@example.com", std::nullopt},
        {"a domain literal", "ann@[192.0.2.1]", std::nullopt},
        {"a leading dot", ".ann@example.com", std::nullopt},
        {"two dots in a row", "ann..lee@example.com", std::nullopt},
        {"an empty domain label", "ann@example..com", std::nullopt},
        {"an encoded word readers would decode", "=?UTF-8?B?ZXZl?=@example.com", std::nullopt},
        {"a non-ASCII local part stays UTF-8", "jörg@example.de", "jörg@example.de"},
        {"non-ASCII throughout stays UTF-8 throughout", "用户@例子.广告", "用户@例子.广告"},
        {"a UTF-8 domain beside a UTF-8 local part must still be a name", "用户@例子..广告", std::nullopt},
        {"a local part that is no UTF-8", "j\xF6rg@example.de", std::nullopt},
        {"a dot ending a non-ASCII local part", "jörg.@example.de", std::nullopt},
        {"a local part of 65 bytes with non-ASCII", repeatedText("ö", 32) + "a@example.de", std::nullopt},
        {"a domain IDNA refuses", "ann@-bücher.de", std::nullopt},
        {"a local part of 65 bytes", std::string(65, 'a') + "@example.com", std::nullopt},
        {"a local part of 64 bytes", std::string(64, 'a') + "@example.com", std::string(64, 'a') + "@example.com"},
        {"longer than 254 bytes", "a@" + std::string(250, 'b') + ".com", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MIMEEncoding::addrSpec(c.email), c.expected);
        const Words tokens = MIMEEncoding::addressTokens({"Ann", c.email});
        // Ties the two functions together: whatever addrSpec refuses must give no tokens, even
        // with a valid name beside it, and whatever it accepts must give some.
        EXPECT_EQ(tokens.empty(), !c.expected.has_value());
    }
    // The refused second address takes its separator along, so no comma is left hanging after the
    // first.
    EXPECT_EQ(MIMEEncoding::addressHeader("To", {{std::nullopt, "a@x.org"}, {"Eve", "Friends:eve@x.org;"}}),
              "To: a@x.org");
}

// Counts from 1970 in UTC, so the machine's zone plays no part. The calendar date isn't
// range-checked; callers have to pass a real one. The year type is spelled out in full because the
// parameter of the same name hides it.
std::chrono::system_clock::time_point utc(int year, unsigned month, unsigned day, int hour, int minute, int second) {
    using namespace std::chrono;
    return sys_days{std::chrono::year{year} / month / day} + hours{hour} + minutes{minute} + seconds{second};
}

// Sign and digits of the offset come from whole minutes: 30 seconds behind moves the clock to
// 08:02:37 but is written +0000, and only a full minute gives -0001. Fractions are dropped toward
// the past, not toward 1970: half a second before the epoch must stay 23:59:59 on 31 December,
// where cutting toward zero would give midnight of 1 January.
TEST(MIMEEncoding, WritesDatesInTheirZone) {
    using std::chrono::seconds;
    const auto moment = utc(2026, 1, 5, 8, 3, 7);
    const struct {
        const char* name;
        std::chrono::system_clock::time_point date;
        // Seconds to add to UTC, positive ahead of it: -19800 is five and a half hours behind, so
        // 08:03 becomes 02:33.
        seconds offset;
        std::string expected;
    } cases[] = {
        {"one hour ahead", moment, seconds(3600), "Mon, 5 Jan 2026 09:03:07 +0100"},
        {"UTC", moment, seconds(0), "Mon, 5 Jan 2026 08:03:07 +0000"},
        {"five and a half hours behind", moment, seconds(-19800), "Mon, 5 Jan 2026 02:33:07 -0530"},
        {"far enough ahead to change the day", moment, seconds(16 * 3600), "Tue, 6 Jan 2026 00:03:07 +1600"},
        {"30 seconds behind counts as +0000", moment, seconds(-30), "Mon, 5 Jan 2026 08:02:37 +0000"},
        {"one minute behind is -0001", moment, seconds(-60), "Mon, 5 Jan 2026 08:02:07 -0001"},
        {"fractions of a second are dropped", moment + std::chrono::milliseconds(999), seconds(0),
         "Mon, 5 Jan 2026 08:03:07 +0000"},
        {"before 1970", utc(1969, 12, 31, 23, 59, 59) + std::chrono::milliseconds(500), seconds(0),
         "Wed, 31 Dec 1969 23:59:59 +0000"},
        {"a leap day", utc(2024, 2, 29, 12, 0, 0), seconds(0), "Thu, 29 Feb 2024 12:00:00 +0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MIMEEncoding::dateHeaderValue(c.date, TimeZone::fixed(c.offset)), c.expected);
    }
}

// The system zone is whatever TZ says; a POSIX rule string needs no zone files.
class SystemZone : public ::testing::Test {
protected:
    void SetUp() override {
        // The old value is copied before setenv runs, as the pointer from getenv may no longer be
        // valid after it.
        if (const char* old = std::getenv("TZ")) saved_ = old;
        // POSIX counts offsets westward, so "CET-1" is one hour ahead of UTC. Summer time runs
        // from the last Sunday of March (month 3, week 5, day 0) to the last Sunday of October at
        // 3 o'clock. The final 1 lets setenv replace a value that is already there.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        // Makes the C library read TZ again; without it, conversions may go on using the earlier
        // zone.
        tzset();
    }
    // Runs after the test body even when an expectation failed, so the changed zone doesn't leak
    // into later tests of the same process.
    void TearDown() override {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    // Empty when TZ was not set at all; TearDown then removes the variable instead of setting it.
    std::optional<std::string> saved_;
};

// The same UTC time in January and July shows that the offset is looked up for the date being
// written, not for today: 08:03 becomes 09:03 in winter and 10:03 in summer.
TEST_F(SystemZone, FollowsDaylightSavingTime) {
    EXPECT_EQ(MIMEEncoding::dateHeaderValue(utc(2026, 1, 5, 8, 3, 7), TimeZone::system()),
              "Mon, 5 Jan 2026 09:03:07 +0100");
    EXPECT_EQ(MIMEEncoding::dateHeaderValue(utc(2026, 7, 5, 8, 3, 7), TimeZone::system()),
              "Sun, 5 Jul 2026 10:03:07 +0200");
}

// The "=" of a soft break counts toward the 76 characters of a line, so 75 letters fit before it.
// After 74 letters an escape of three would make 77, so the break comes first and "=3D" moves down
// whole. Spaces and tabs are escaped only at the end of a line, where mail systems may strip them,
// and "From" only at its start, where mailbox files use it to mark a new message. A CR inside a
// line is content and is escaped, since only the writer's own "\r\n" may end a line.
TEST(MIMEEncoding, WritesQuotedPrintable) {
    const std::string letters100(100, 'x');
    const struct {
        const char* name;
        Words lines;
        std::string expected;
    } cases[] = {
        {"no lines give nothing", {}, ""},
        {"an empty line is just a line end", {""}, "\r\n"},
        {"equals sign", {"a=b"}, "a=3Db\r\n"},
        {"a trailing space is encoded, inner spaces stay", {"a b "}, "a b=20\r\n"},
        {"a trailing tab is encoded", {"a\t"}, "a=09\r\n"},
        {"a line beginning with From", {"From here on"}, "=46rom here on\r\n"},
        {"From elsewhere in the line stays", {"Not From here"}, "Not From here\r\n"},
        {"non-ASCII bytes", {"ä"}, "=C3=A4\r\n"},
        {"control bytes are encoded", {"a\rb"}, "a=0Db\r\n"},
        {"100 letters break after 75", {letters100},
         std::string(75, 'x') + "=\r\n" + std::string(25, 'x') + "\r\n"},
        {"an escape is never split by a soft break", {std::string(74, 'x') + "="},
         std::string(74, 'x') + "=\r\n=3D\r\n"},
        {"each line ends on its own", {"one", "", "two"}, "one\r\n\r\ntwo\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MIMEEncoding::quotedPrintable(c.lines), c.expected);
    }
}

}  // namespace
}  // namespace velmo
