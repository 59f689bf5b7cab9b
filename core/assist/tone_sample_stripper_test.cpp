/*
 * Runs the stripper over a table of whole mails, then compares its address and name masking with
 * ICU's regular expressions. The table fixes the exact text left for each kind of mail. The two
 * comparison tests build an expression, run a text through ICU for the expected result and require
 * the stripper to give the same string, first for chosen texts where addresses are concerned and
 * then for random ones. The random texts come from fixed seeds, so a failing text turns up again
 * on the next run.
 */
#include "core/assist/tone_sample_stripper.hpp"

#include <gtest/gtest.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/text/grapheme_clusters.hpp"

namespace velmo {
namespace {

// The piece repeated count times; a count of 0 gives an empty text. It builds the long inputs and
// the expected results from the same pieces.
std::string times(std::string_view piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
}

// "Grüße " 333 times is 1,998 characters; the 2,000th falls in the 334th word, so the cut is at
// the space before it.
const std::string kWords = times("Grüße ", 420);
// "e" with a combining acute accent: one character of three bytes.
const std::string kAccented = times("e\xCC\x81", 2'500);

// Each row names its case and gives the body, the recipients, the signatures and the expected
// text, where std::nullopt means that nothing is left. A row runs the whole of clean, so its
// expected text also shows the tidying of line ends and blank lines.
TEST(ToneSampleStripper, CleansEachCase) {
    // The space before and the line break after the name belong to the case: the full name in the
    // body has neither and must still become a single mask.
    const MailAddress mary{.name = " Mary Anne O'Brien\n", .email = "mary@example.com"};
    const MailAddress addressAsName{.name = "ann@example.com", .email = "ann@example.com"};
    const MailAddress bob{.name = "\"Bob (Rob), Smith\"", .email = "bob@example.com"};
    const struct {
        const char* name;
        std::string body;
        std::vector<MailAddress> recipients;
        std::vector<std::string> signatures;
        std::optional<std::string> expected;
    } cases[] = {
        {"a forwarded message on line 2 keeps line 1",
         "Please see below.\n---------- Forwarded message ---------\nFrom: Bob\nHi", {}, {}, "Please see below."},
        {"a forwarded message on line 1 leaves nothing", "-----  Weitergeleitete Nachricht -----\nVon: Bob\nHallo", {}, {},
         std::nullopt},
        {"a reply's quote and attribution go", "Thanks, noon works.\n\nOn Mon, 2 Mar 2026, Bob wrote:\n> Noon?\n> B", {},
         {}, "Thanks, noon works."},
        {"a device signature at a line's start cuts it and all below",
         "Sounds good.\n\n  SENT FROM MY IPHONE  \nAnn", {}, {}, "Sounds good."},
        {"a device signature in mid-sentence stays", "I sent from my iPhone the photos.\nGesendet mit Liebe? No.", {},
         {}, "I sent from my iPhone the photos."},
        {"exactly \"-- \" cuts", "Thanks!\n-- \nAnn Berg\nACME", {}, {}, "Thanks!"},
        {"exactly \"--\" cuts", "Thanks!\n--\nAnn", {}, {}, "Thanks!"},
        {"\"-- Anna\" does not cut", "Thanks!\n-- Anna", {}, {}, "Thanks!\n-- Anna"},
        {"a signature that occurs whole is cut from its start", "Fine by me.\nAnna Berg\r\nSales", {},
         {"\n Anna Berg\r\nSales \n"}, "Fine by me."},
        {"an edited signature is cut at its unchanged first line", "Fine by me.\n\nAnna Berg\nSales Lead, ACME", {},
         {"Anna Berg\nSales, ACME\n+49 30 1234"}, "Fine by me."},
        {"a first line under six characters cuts nothing", "See you.\nBernd\nCEO, ACME", {}, {"Bernd\nCTO, ACME"},
         "See you.\nBernd\nCEO, ACME"},
        {"a five-character signature that does not occur whole is left", "Thanks, Anni.", {}, {"Annie"},
         "Thanks, Anni."},
        {"a blank signature is skipped", "Thanks.", {}, {" \r\n "}, "Thanks."},
        {"a full name becomes one mask, its parts too, and a longer word stays",
         "Dear Mary Anne O'Brien,\nMARY said anne and O'Brien agree. Maryland is far, Mary2 too.", {mary}, {},
         "Dear [name],\n[name] said [name] and [name] agree. Maryland is far, Mary2 too."},
        {"quotes, brackets and commas split a display name", "Bob, Rob and Smith; Bobby stays.", {bob}, {},
         "[name], [name] and [name]; Bobby stays."},
        {"a name with \"@\" gives no term and the address is masked", "Write to ann@example.com, ann.",
         {addressAsName}, {}, "Write to [address], ann."},
        {"mailto: is masked with its address", "Mail MAILTO:ann.o'hara+x@mail.example.co.uk now", {}, {},
         "Mail [address] now"},
        {"line breaks, trailing white space and blank lines are tidied",
         " \r\n\r\n  Hi there   \r\n\n\n\nBye\t\rEnd\n\n \n", {}, {}, "  Hi there\n\nBye\nEnd"},
        {"white space alone is nothing", " \n\t\r\n ", {}, {}, std::nullopt},
        {"2,500 characters are cut at the last white space within 2,000", kWords, {}, {},
         times("Grüße ", 332) + "Grüße"},
        {"2,500 characters without white space are cut at 2,000", kAccented, {}, {}, times("e\xCC\x81", 2'000)},
        {"an indent as the only white space is no place to cut", "  " + kAccented, {}, {},
         "  " + times("e\xCC\x81", 1'998)},
    };
    // The trace puts the case's name into a failure, and EXPECT rather than ASSERT lets the
    // remaining rows run after one has failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToneSampleStripper::clean(c.body, c.recipients, c.signatures), c.expected);
    }
    // 332 times six characters and a last word of five make 1,997. The count is in user-perceived
    // characters, as the limit is; in bytes each "Grüße" is already seven.
    EXPECT_EQ(graphemeCount(*ToneSampleStripper::clean(kWords, {}, {})), 1'997u);
}

// A case-insensitive expression compiled by ICU, whose backtracking engine gives the meaning the
// stripper's own searches keep.
std::unique_ptr<icu::RegexPattern> expression(std::string_view source) {
    // ICU calls do nothing when they are handed a status that already holds a failure, so it has
    // to start as U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    UParseError where;
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(source), UREGEX_CASE_INSENSITIVE, where, status));
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return pattern;
}

// The text with every match replaced by the mask, as ICU does it. ICU reads "$" and "\" in a
// replacement as special characters; the masks used here have neither, so they go in as they
// stand.
std::string replaced(const icu::RegexPattern& pattern, const std::string& text, std::string_view mask) {
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to this string instead of copying it, so the string needs a name and must
    // live as long as the matcher.
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    const std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(input, status));
    const icu::UnicodeString masked = matcher->replaceAll(icu::UnicodeString::fromUTF8(mask), status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    std::string out;
    masked.toUTF8String(out);
    return out;
}

// Joins 0 to most - 1 pieces picked at random, so most = 24 gives 23 at the longest and the empty
// text comes up too. Neither most nor the list may be empty or zero, since both are used as
// divisors. A piece listed more than once is picked more often.
std::string randomToneText(std::mt19937& random, const std::vector<std::string>& pieces, std::size_t most) {
    std::string text;
    const std::size_t count = random() % most;
    for (std::size_t i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    return text;
}

TEST(ToneSampleStripper, FindsTheSameAddressesAsTheExpression) {
    const std::string named[] = {
        "ann@example.com",
        "x mailto:ann@example.com y",
        "mailto:mailto:ann@example.com",
        "mailto:@example.com",
        "a@b.cc.d@e.ff",
        "a@b.c@d.ee",
        "a@b.cd-ef.g",
        "a@.cc @b.cc ab@-.cc",
        "a@b..cc a@b.c1 a@b.cc9",
        "\xC5\xBF@\xE2\x84\xAA.\xC5\xBF\xE2\x84\xAA é@example.com",
        "a@" + times("a.", 200),
        times("a@", 100) + "b.cc",
    };
    // Built from the class's own constant, so a change to the pattern changes the expected results
    // here and fails unless the scan follows it.
    const std::unique_ptr<icu::RegexPattern> address = expression(ToneSampleStripper::addressPattern);
    for (const std::string& text : named) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ToneSampleStripper::maskingAddresses(text), replaced(*address, text, "[address]"));
    }
    // Full stops and "@" are listed several times to make near-addresses frequent. U+017F and
    // U+212A are not ASCII, yet without regard to case they match "s" and "k", so the expression
    // takes them as letters of an address; "é" it does not.
    const std::vector<std::string> pieces = {"a", "Z", "0", ".", ".", "-", "_", "'", "+", "%", "@", "@", ":", " ",
                                             "mailto:", "MailTo:", "\xC5\xBF", "\xE2\x84\xAA", "é", "cc", "."};
    std::mt19937 random(7);
    for (int round = 0; round < 4'000; ++round) {
        const std::string text = randomToneText(random, pieces, 24);
        SCOPED_TRACE(text);
        // ASSERT ends the test at the first text that differs; thousands of further rounds would
        // mostly repeat the same failure.
        ASSERT_EQ(ToneSampleStripper::maskingAddresses(text), replaced(*address, text, "[address]"));
    }
}

// Each name term under the case-insensitive look-around expression, longest term first.
TEST(ToneSampleStripper, MasksNamesAsTheCaseInsensitiveExpressionDoes) {
    const std::vector<MailAddress> recipients = {{.name = "Mary \xCE\xA9mega", .email = "m@example.com"}};
    // The order matters: with "Mary" first, "Mary Ωmega" would become two masks instead of one.
    // The look-arounds refuse a term that touches a letter or digit, so "Maryx" and "1Mary" stay,
    // and \Q and \E make the term literal.
    std::vector<std::unique_ptr<icu::RegexPattern>> terms;
    for (const char* term : {"Mary \xCE\xA9mega", "\xCE\xA9mega", "Mary"}) {
        terms.push_back(expression("(?<![\\p{L}\\p{N}])\\Q" + std::string(term) + "\\E(?![\\p{L}\\p{N}])"));
    }
    // U+0345 folds to a Greek iota, a letter, so it counts as part of a word.
    const std::vector<std::string> pieces = {"Mary", "mARY", "\xCE\xA9MEGA", "\xCF\x89mega", " ", "x", "1", "-", "'",
                                             "\xCD\x85", "\xC5\xBF", "\xC3\xA9", "\xCE\xB9", ".", "Omega"};
    std::mt19937 random(11);
    for (int round = 0; round < 800; ++round) {
        // Letters at both ends keep the line's own tidying out of the comparison.
        const std::string body = "x" + randomToneText(random, pieces, 16) + "x";
        SCOPED_TRACE(body);
        // Each term works on the result of the one before it, so a part of the name is only looked
        // for where the full name was not already masked.
        std::string expected = body;
        for (const auto& term : terms) expected = replaced(*term, expected, "[name]");
        // A body has at most 15 pieces of up to five characters and the two added letters, 77 in
        // all. That is far below the cut at 2,000, so only the masking of names shows in the
        // result.
        ASSERT_EQ(ToneSampleStripper::clean(body, recipients, {}), expected);
    }
}

}  // namespace
}  // namespace velmo
