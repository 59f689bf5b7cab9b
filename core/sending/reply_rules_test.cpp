/*
 * Checks the reply and forward rules against tables of literal inputs and expected results. In
 * each table the rows run through one shared loop, so SCOPED_TRACE adds the row's name, subject or
 * date text to a failure; without it a failed check would not say which row broke. The address
 * constants and the Sunday timestamp below are shared between tests. Time zones are built from
 * fixed offsets, so the results do not depend on the zone of the machine running them.
 */
#include "core/sending/reply_rules.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/content/time_zone.hpp"

namespace velmo {
namespace {

using Addresses = std::vector<MailAddress>;

const MailAddress kReplyRulesMe{.name = "Me", .email = "me@example.com"};
const MailAddress kMeAlias{.name = std::nullopt, .email = "ME@Alias.example.com"};
const MailAddress kReplyRulesAnn{.name = "Ann", .email = "ann@example.com"};
const MailAddress kReplyRulesBob{.name = "Bob", .email = "bob@example.com"};
const MailAddress kCat{.name = std::nullopt, .email = "cat@example.com"};
const MailAddress kList{.name = "List", .email = "list@example.com"};
// An address with no name. An empty string gives the empty address that the rules must drop.
MailAddress replyRulesBare(std::string email) { return MailAddress{.name = std::nullopt, .email = std::move(email)}; }

const std::set<std::string> kOwn = {"ME@example.com", "me@alias.example.com"};

// 2025-01-05 09:07 UTC, a Sunday.
constexpr Timestamp kSundayMorning{1'736'068'020'000};
// With a zero offset the text shows the timestamp's own clock time, so kSundayMorning reads 9:07.
const TimeZone kUTC = TimeZone::fixed(std::chrono::seconds(0));

TEST(ReplyRules, ChoosesRecipientsForEachKindOfParent) {
    const struct {
        const char* name;
        // Rows name just the fields that matter and leave the rest at their defaults. Designated
        // initializers must follow the order in which ParentMail declares its fields, or the row
        // does not compile.
        ParentMail parent;
        bool all;
        Addresses to, cc;
    } cases[] = {
        {"reply-to replaces the sender", {.from = kReplyRulesAnn, .replyTo = {kList}, .to = {kReplyRulesMe}}, false, {kList}, {}},
        {"reply-all keeps reply-to first and drops the user",
         {.from = kReplyRulesAnn, .replyTo = {kList}, .to = {kReplyRulesMe, kReplyRulesBob}, .cc = {kMeAlias, kCat}}, true, {kList, kReplyRulesBob}, {kCat}},
        {"an address in to and cc is listed once, in to",
         {.from = kReplyRulesAnn, .to = {kReplyRulesMe, kReplyRulesBob}, .cc = {kReplyRulesBob, kCat, kReplyRulesAnn}}, true, {kReplyRulesAnn, kReplyRulesBob}, {kCat}},
        {"a plain reply has no cc", {.from = kReplyRulesAnn, .to = {kReplyRulesMe, kReplyRulesBob}, .cc = {kCat}}, false, {kReplyRulesAnn}, {}},
        {"own mail goes to its recipients less the user",
         {.from = kReplyRulesMe, .replyTo = {kList}, .to = {kReplyRulesAnn, kMeAlias}, .cc = {kReplyRulesBob}}, false, {kReplyRulesAnn}, {}},
        {"reply-all to own mail adds its cc", {.from = kReplyRulesMe, .to = {kReplyRulesAnn}, .cc = {kReplyRulesBob, kReplyRulesMe}}, true, {kReplyRulesAnn}, {kReplyRulesBob}},
        {"own mail is recognised in any letter case",
         {.from = MailAddress{.name = "Me", .email = "Me@Example.COM"}, .to = {kReplyRulesAnn}}, false, {kReplyRulesAnn}, {}},
        {"a note to self goes back to the user", {.from = kReplyRulesMe, .to = {kMeAlias}}, true, {kReplyRulesMe}, {}},
        {"a note to self keeps one of the reply-to addresses that differ in case",
         {.from = kReplyRulesMe, .replyTo = {kMeAlias, replyRulesBare("me@ALIAS.example.com"), replyRulesBare("")}, .to = {kReplyRulesMe}}, false,
         {kMeAlias}, {}},
        {"no sender and no reply-to gives nobody", {.to = {kReplyRulesMe}}, true, {}, {}},
        {"empty addresses are dropped", {.from = kReplyRulesAnn, .to = {replyRulesBare(""), kReplyRulesBob}}, true, {kReplyRulesAnn, kReplyRulesBob}, {}},
        {"the first spelling of a duplicate is kept",
         {.from = kReplyRulesAnn, .to = {{.name = "Bobby", .email = "BOB@example.com"}, kReplyRulesBob}}, true,
         {kReplyRulesAnn, {.name = "Bobby", .email = "BOB@example.com"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReplyRules::Recipients recipients = ReplyRules::recipients(c.parent, c.all, kOwn);
        // Vectors compare element by element, so a row fixes the order too: Reply-To or sender
        // first, then the parent's To.
        EXPECT_EQ(recipients.to, c.to);
        EXPECT_EQ(recipients.cc, c.cc);
    }
    // Without own addresses nothing is filtered as the user's.
    EXPECT_EQ(ReplyRules::recipients({.from = kReplyRulesAnn, .to = {kReplyRulesMe}}, true, {}).to, (Addresses{kReplyRulesAnn, kReplyRulesMe}));
}

// The text before the first colon decides alone. "RE: AW: x" already counts as a reply; "Re[2]"
// and "Re " with its space are not known prefixes, so another is added; in "Time 10:30" that text
// is "Time 10". An empty or blank subject gives the prefix without its trailing space.
TEST(ReplyRules, PrefixesSubjectsOnce) {
    const struct {
        // One subject feeds both functions, which shows that the two prefix sets are separate:
        // "WG: Bericht" stays as it is when forwarded but becomes "Re: WG: Bericht" when answered.
        std::string_view subject, reply, forward;
    } cases[] = {
        {"Lunch", "Re: Lunch", "Fwd: Lunch"},
        {"  Re: Lunch", "Re: Lunch", "Fwd: Re: Lunch"},
        {"\tLunch \t", "Re: Lunch", "Fwd: Lunch"},
        {"", "Re:", "Fwd:"},
        {" \t ", "Re:", "Fwd:"},
        {"Fwd: Lunch", "Re: Fwd: Lunch", "Fwd: Lunch"},
        {"RE: AW: x", "RE: AW: x", "Fwd: RE: AW: x"},
        {"Antw: x", "Antw: x", "Fwd: Antw: x"},
        {"SV:x", "SV:x", "Fwd: SV:x"},
        {"WG: Bericht", "Re: WG: Bericht", "WG: Bericht"},
        {"FW: x", "Re: FW: x", "FW: x"},
        {"Re[2]: x", "Re: Re[2]: x", "Fwd: Re[2]: x"},
        {"Re : x", "Re: Re : x", "Fwd: Re : x"},
        {"Time 10:30", "Re: Time 10:30", "Fwd: Time 10:30"},
        // Only spaces and tabs are trimmed; a line break is kept.
        {"Lunch\n", "Re: Lunch\n", "Fwd: Lunch\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject);
        EXPECT_EQ(ReplyRules::replySubject(c.subject), c.reply);
        EXPECT_EQ(ReplyRules::forwardSubject(c.subject), c.forward);
    }
}

// The offset can move the day: 9:07 less ten hours is 23:07 on Saturday the 4th, and 9:07 plus
// 5:30 is 14:37. One millisecond before the epoch must round down to 23:59 on 31 December;
// rounding toward zero would give 0:00 on 1 January.
TEST(ReplyRules, WritesMailDatesInTheTimeZone) {
    using std::chrono::hours;
    using std::chrono::minutes;
    // In the two extreme rows "Sun" is a default and not a computed weekday, as 1 January 1970 was
    // a Thursday. The INT64_MIN row also takes an hour from a value that 64-bit milliseconds
    // cannot lower further.
    const struct {
        Timestamp date;
        TimeZone zone;
        std::string_view text;
    } cases[] = {
        {kSundayMorning, kUTC, "Sun, 5 Jan 2025 at 9:07"},
        {Timestamp{kSundayMorning.milliseconds + (5 * 60 + 23) * 60'000}, kUTC, "Sun, 5 Jan 2025 at 14:30"},
        {kSundayMorning, TimeZone::fixed(hours(-10)), "Sat, 4 Jan 2025 at 23:07"},
        {kSundayMorning, TimeZone::fixed(hours(5) + minutes(30)), "Sun, 5 Jan 2025 at 14:37"},
        {Timestamp{300'000}, kUTC, "Thu, 1 Jan 1970 at 0:05"},
        {Timestamp{-1}, kUTC, "Wed, 31 Dec 1969 at 23:59"},
        {Timestamp{951'782'400'000}, kUTC, "Tue, 29 Feb 2000 at 0:00"},
        // Beyond the calendar's years every component takes its default.
        {Timestamp{INT64_MAX}, kUTC, "Sun, 1 Jan 1970 at 0:00"},
        {Timestamp{INT64_MIN}, TimeZone::fixed(hours(-1)), "Sun, 1 Jan 1970 at 0:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReplyRules::mailDate(c.date, c.zone), c.text);
    }
}

TEST(ReplyRules, QuotesAndForwardsTheParent) {
    // The blanks around the subject and the text tell trimming apart: the forwarded block keeps "
    // Plans " as it is, hence two spaces after "Subject:", while the text loses its outer white
    // space. The "> old" line inside stays untouched.
    const ParentMail parent{.from = kReplyRulesAnn, .to = {kReplyRulesMe, kCat}, .cc = {kReplyRulesBob}, .date = kSundayMorning,
                            .subject = " Plans ", .text = "\n  Hello\n> old\n\n"};
    EXPECT_EQ(ReplyRules::attribution(parent, kUTC), "On Sun, 5 Jan 2025 at 9:07, Ann <ann@example.com> wrote:");
    EXPECT_EQ(ReplyRules::quote(parent, kUTC),
              (QuotedMail{.attribution = "On Sun, 5 Jan 2025 at 9:07, Ann <ann@example.com> wrote:",
                          .text = "Hello\n> old"}));
    EXPECT_EQ(ReplyRules::forwardedBlock(parent, kUTC),
              "---------- Forwarded message ---------\n"
              "From: Ann <ann@example.com>\n"
              "Date: Sun, 5 Jan 2025 at 9:07\n"
              "Subject:  Plans \n"
              "To: Me <me@example.com>, cat@example.com\n"
              "Cc: Bob <bob@example.com>\n"
              "\n"
              "Hello\n> old");

    // With no sender the attribution says "someone", and the block leaves out From, To and Cc but
    // keeps Date and an empty Subject. The blank text gives no quote at all, yet the block still
    // ends with its empty line. This local hides the helper function of the same name for the rest
    // of the test.
    const ParentMail replyRulesBare{.date = kSundayMorning, .subject = "", .text = " \n\t"};
    EXPECT_EQ(ReplyRules::quote(replyRulesBare, kUTC), std::nullopt);
    EXPECT_EQ(ReplyRules::attribution(replyRulesBare, kUTC), "On Sun, 5 Jan 2025 at 9:07, someone wrote:");
    EXPECT_EQ(ReplyRules::forwardedBlock(replyRulesBare, kUTC),
              "---------- Forwarded message ---------\nDate: Sun, 5 Jan 2025 at 9:07\nSubject: \n\n");

    for (const MailAddress& address : {MailAddress{.name = "", .email = "a@x"}, MailAddress{.name = "a@x", .email = "a@x"},
                                       MailAddress{.name = std::nullopt, .email = "a@x"}}) {
        EXPECT_EQ(ReplyRules::displayAddress(address), "a@x");
    }
}

// A token runs from an opening bracket to the next closing one, so "<<a@x>" keeps both opening
// brackets. A token with a bad byte is dropped whole and the scan goes on: "<a@x> <b c@x> <>"
// leaves "<a@x>" alone.
TEST(ReplyRules, ReadsMessageIDTokens) {
    using Tokens = std::vector<std::string>;
    const struct {
        const char* name;
        // A hex escape in these literals runs on until a character that is not a hex digit. The @
        // after each one ends it; a letter from a to f there would be swallowed into the escape.
        std::optional<std::string> value;
        Tokens tokens;
    } cases[] = {
        {"absent", std::nullopt, {}},
        {"well formed, with a space inside, and empty", "<a@x> <b c@x> <>", {"<a@x>"}},
        {"folded references", "<a@x>\r\n <b@x>\t<c@x>", {"<a@x>", "<b@x>", "<c@x>"}},
        {"a tab or a no-break space inside", "<a\t@x> <b\xC2\xA0@x> <c@x>", {"<c@x>"}},
        // Cleaning a header rewrites such bytes, and the answer's id would no longer match.
        {"bytes outside printable ASCII", "<a\xFF@x> <b\xC3\xA9@x> <c\x7F@x> <d\x01@x> <e@x>", {"<e@x>"}},
        {"an open bracket without a close ends the scan", "<a@x> <b@x", {"<a@x>"}},
        {"nested opens start at the first", "<<a@x>", {"<<a@x>"}},
        {"text around the tokens", "x <a@x> y", {"<a@x>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReplyRules::messageIDs(c.value), c.tokens);
    }
}

// The parent's first Message-ID token becomes In-Reply-To and the last reference. In the last row
// "<m@x> <n@x>" gives <m@x>; both copies of it are taken out of the old references, which leaves
// <r@x>, and it is then added once at the end. In-Reply-To is used just when there are no
// references, so <i@x> is missing from the "references lead" result.
TEST(ReplyRules, ThreadsAnAnswerUnderItsParent) {
    using Refs = std::vector<std::string>;
    const struct {
        const char* name;
        ParentMail parent;
        ReplyRules::Threading threading;
    } cases[] = {
        {"no message id", {.references = "<r@x>", .inReplyTo = "<i@x>"}, {}},
        {"a message id without a token", {.messageID = "no-brackets@x", .references = "<r@x>"}, {}},
        {"references lead", {.messageID = "<m@x>", .references = "<r1@x> <r2@x>", .inReplyTo = "<i@x>"},
         {.inReplyTo = "<m@x>", .references = Refs{"<r1@x>", "<r2@x>", "<m@x>"}}},
        {"in-reply-to stands in for references", {.messageID = "<m@x>", .inReplyTo = "<i@x>"},
         {.inReplyTo = "<m@x>", .references = Refs{"<i@x>", "<m@x>"}}},
        {"the own id is kept once, at the end",
         {.messageID = "<m@x> <n@x>", .references = "<m@x> <r@x> <m@x>"},
         {.inReplyTo = "<m@x>", .references = Refs{"<r@x>", "<m@x>"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReplyRules::threading(c.parent), c.threading);
    }
}

// A blank signature counts as none. Trimming touches the outer white space and keeps the line
// break between "Ann" and "Example Ltd".
TEST(ReplyRules, OpensABodyWithTheSignature) {
    EXPECT_EQ(ReplyRules::openingText(std::nullopt), "");
    EXPECT_EQ(ReplyRules::openingText(" \n"), "");
    EXPECT_EQ(ReplyRules::openingText("\nAnn\nExample Ltd  "), "\n\n-- \nAnn\nExample Ltd");
}

// An old block matches only when a line break or the end of the body follows it, so "Annie" does
// not match "Ann"; the "-- " line found there then counts as the user's own and stops the append.
// Removal takes the line breaks before the block but not a space: "Hi \r\n\n-- \nAnn" leaves "Hi
// ". Before an append trailing white space goes, so the line " -- " ends as " --".
TEST(ReplyRules, SwapsTheSignatureAtTheEnd) {
    using Signature = std::optional<std::string>;
    const struct {
        const char* name;
        std::string_view body;
        // An absent and an empty new signature both mean removal. Signatures compare trimmed, so
        // "Ann" and " Ann\n" are equal and the body keeps even its trailing white space.
        Signature oldSignature, newSignature;
        std::string_view result;
    } cases[] = {
        {"equal signatures leave the body", "Hi\n\n-- \nAnn \n", "Ann", " Ann\n", "Hi\n\n-- \nAnn \n"},
        {"replaced at the end", "Hi\n\n-- \nAnn", "Ann", "Ann B.", "Hi\n\n-- \nAnn B."},
        {"replaced before a line break", "Hi\n\n-- \nAnn\n\nquoted", "Ann", "Bo", "Hi\n\n-- \nBo\n\nquoted"},
        {"the last block is the one replaced", "-- \nAnn\nx\n-- \nAnn", "Ann", "Bo", "-- \nAnn\nx\n-- \nBo"},
        {"more text on the line leaves the body", "Hi\n\n-- \nAnnie", "Ann", "Bo", "Hi\n\n-- \nAnnie"},
        {"a paragraph separator counts as a line break", "Hi\n-- \nAnn\xE2\x80\xA9x", "Ann", "Bo",
         "Hi\n-- \nBo\xE2\x80\xA9x"},
        {"removed with the line breaks before it", "Hi \r\n\n-- \nAnn", "Ann", std::nullopt, "Hi "},
        {"removed from the middle", "Hi\n\n-- \nAnn\nlater", "Ann", "", "Hi\nlater"},
        {"an own signature line stays alone", "Hi\n-- \nMy own", std::nullopt, "Bo", "Hi\n-- \nMy own"},
        {"an old signature that is not there and an own line", "Hi\n-- \nMine", "Ann", "Bo", "Hi\n-- \nMine"},
        {"a line that is not exactly the delimiter", "Hi\n--\n -- ", std::nullopt, "Bo", "Hi\n--\n --\n\n-- \nBo"},
        {"appended after trailing white space", "Hi \n\n ", std::nullopt, "Bo", "Hi\n\n-- \nBo"},
        {"an empty body gets the opening text", " \n", std::nullopt, "Bo", "\n\n-- \nBo"},
        {"no new signature and none found", "Hi\n", "Ann", std::nullopt, "Hi\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReplyRules::replacingSignature(c.body, c.oldSignature, c.newSignature), c.result);
    }
}

}  // namespace
}  // namespace velmo
