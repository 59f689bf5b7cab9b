/*
 * Compares whole reply bodies with literal expected texts for the six styles. The shared sample
 * message is dated shortly before midnight UTC at the end of a year, and inZone() changes the
 * default zone around the calls, so a date formatted in local time would show another day and
 * year. Further tests cover line marking, the signature's place and empty names.
 */
#include "ui/practice/synthetic_quote_style.hpp"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <unicode/timezone.h>

namespace velmo {
namespace {

using namespace std::chrono;

// At 23:30 UTC it is already 1 January 2027 in Berlin (00:30) and Auckland (12:30). The default
// text has an empty line in the middle, so its marking is tested too.
SyntheticQuoteStyle::Quoted newYearsEveMessage(std::string text = "a\n\nb") {
    return {{"Ada Lind", "ada@example.com"},
            {{"Noor Halvorsen", "noor@example.com"}, {"Bo Ek", "bo@example.com"}},
            sys_days{year{2026} / 12 / 31} + hours(23) + minutes(30),
            "Plans",
            std::move(text)};
}

// Runs the body with the process and ICU default zones set to `zone`, then puts both back.
template <typename Body>
void inZone(const char* zone, Body body) {
    const char* before = std::getenv("TZ");
    // Copied at once, because the setenv() call below may invalidate the pointer from getenv().
    // The optional keeps an unset variable apart from an empty one.
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    setenv("TZ", zone, 1);
    // Makes the C library read the changed variable; ICU keeps a default zone of its own, which is
    // set separately.
    tzset();
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(zone));
    body();
    if (saved) {
        setenv("TZ", saved->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    // Comes after the variable is restored, since ICU consults the environment when it detects the
    // host's zone.
    icu::TimeZone::adoptDefault(icu::TimeZone::detectHostTimeZone());
}

TEST(SyntheticQuoteStyle, EachStyleQuotesInItsOwnShapeInUTCWhateverTheUsersZone) {
    const struct {
        SyntheticQuoteStyle style;
        std::string_view expected;
    } cases[] = {
        {SyntheticQuoteStyle::gmail, "Sure.\n\nOn Thu, Dec 31, 2026 at 11:30 PM Ada Lind <ada@example.com> wrote:\n\n> a\n>\n> b"},
        {SyntheticQuoteStyle::appleMail,
         "Sure.\n\n> On 31 Dec 2026, at 23:30, Ada Lind <ada@example.com> wrote:\n> \n> a\n>\n> b"},
        {SyntheticQuoteStyle::outlook,
         "Sure.\n\n-----Original Message-----\nFrom: Ada Lind <ada@example.com>\nSent: Thursday, December 31, 2026 "
         "11:30 PM\nTo: Noor Halvorsen; Bo Ek\nSubject: Plans\n\na\n\nb"},
        {SyntheticQuoteStyle::gmailGerman, "Sure.\n\nAm 31.12.2026 um 23:30 schrieb Ada Lind <ada@example.com>:\n\n> a\n>\n> b"},
        {SyntheticQuoteStyle::appleMailGerman,
         "Sure.\n\n> Am 31.12.2026 um 23:30 schrieb Ada Lind <ada@example.com>:\n> \n> a\n>\n> b"},
        {SyntheticQuoteStyle::outlookGerman,
         "Sure.\n\n________________________________\nVon: Ada Lind <ada@example.com>\nGesendet: Donnerstag, 31. "
         "Dezember 2026 23:30\nAn: Noor Halvorsen; Bo Ek\nBetreff: Plans\n\na\n\nb"},
    };
    // Formatters outlive each round. With Auckland first, those made by this test are created
    // while the default zone is not UTC, so a missing zone setting would show.
    for (const char* zone : {"Pacific/Auckland", "Europe/Berlin", "UTC"}) {
        inZone(zone, [&] {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(zone) + " style " + std::to_string(c.style.value()));
                EXPECT_EQ(c.style.reply("Sure.", newYearsEveMessage()), c.expected);
            }
        });
    }
}

TEST(SyntheticQuoteStyle, QuotesEveryLineAndMarksEmptyOnes) {
    // A trailing line feed yields a last empty line, and an empty text still counts as one line,
    // so it is quoted as a single ">".
    const struct {
        const char* name;
        std::string text;
        std::string_view quoted;
    } cases[] = {
        {"one line", "a", "> a"},
        {"empty line between two", "a\n\nb", "> a\n>\n> b"},
        {"trailing line feed", "a\n", "> a\n>"},
        {"empty text", "", ">"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string reply = SyntheticQuoteStyle(SyntheticQuoteStyle::gmail).reply("x", newYearsEveMessage(c.text));
        // Checking the end of the reply, from the header's last word on, also shows that nothing
        // follows the quotation.
        EXPECT_TRUE(reply.ends_with(std::string("wrote:\n\n") + std::string(c.quoted))) << reply;
    }
}

TEST(SyntheticQuoteStyle, SignatureComesBetweenOwnTextAndHeader) {
    const std::string reply =
        SyntheticQuoteStyle(SyntheticQuoteStyle::gmailGerman).reply("Gern.", newYearsEveMessage("a"), "Noor");
    // The signature has a blank line on both sides: one written before it, one at the start of the
    // header.
    EXPECT_EQ(reply, "Gern.\n\nNoor\n\nAm 31.12.2026 um 23:30 schrieb Ada Lind <ada@example.com>:\n\n> a");
}

TEST(SyntheticQuoteStyle, EmptyNamesLeaveTheirBlanks) {
    auto quoted = newYearsEveMessage("a");
    quoted.from.name.clear();
    quoted.to = {{"", "x@example.com"}, {"Bo Ek", "bo@example.com"}};
    // Two blanks stand before the address, one ending the date and one that sender() puts after
    // the empty name.
    EXPECT_EQ(SyntheticQuoteStyle(SyntheticQuoteStyle::gmail).reply("", quoted),
              "\n\nOn Thu, Dec 31, 2026 at 11:30 PM  <ada@example.com> wrote:\n\n> a");
    // The empty recipient name still gets its separator, hence "To: ; Bo Ek".
    EXPECT_EQ(SyntheticQuoteStyle(SyntheticQuoteStyle::outlook).reply("", quoted),
              "\n\n-----Original Message-----\nFrom:  <ada@example.com>\nSent: Thursday, December 31, 2026 11:30 PM\n"
              "To: ; Bo Ek\nSubject: Plans\n\na");
}

}  // namespace
}  // namespace velmo
