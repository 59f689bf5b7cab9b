/*
 * Checks how typed search text is read, edited and completed, mostly with tables that put raw text
 * beside the exact result. The tests build a SearchInput from a string, then call its readers, run
 * one edit on it or ask it for completions. The chip tests join these halves: a filter written by
 * a setter must be seen by its reader, and removing it must give back a SearchQuery equal to that
 * of the starting text. Lists are compared as vectors, so order and repeats count as much as
 * content.
 */
#include "ui/search/search_input.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/mailbox/thread_summary.hpp"

namespace velmo {
namespace {

// Keeps the order and any repeats, so a comparison also checks ranking and the cap. The other
// parts of a completion are dropped here and checked on their own further down.
std::vector<std::string> insertsOf(const std::vector<SearchCompletion>& completions) {
    std::vector<std::string> inserts;
    for (const auto& completion : completions) inserts.push_back(completion.insert);
    return inserts;
}

// What is offered when no token has been started, in the order expected. A filter already typed
// drops out of this list: after "is:unread has:attachments " only "from:", "to:" and "in:" remain.
const std::vector<std::string> kBaseInserts = {"from:", "to:", "has:attachment", "is:unread", "in:"};

// Keys and the values of "is:" and "has:" match in any case, while a known key with another value
// sets no filter yet still makes the text non-blank. In the sender case the empty "from:" is
// skipped, "Ann B" loses its quotes and "bob" comes too late. Places drop empty values but keep
// repeats, so "Work" is listed twice.
TEST(SearchInput, ReadsTheFiltersTyped) {
    const struct {
        const char* name;
        std::string text;
        bool isUnread, hasAttachment, isBlank;
        std::optional<std::string> from;
        std::vector<std::string> places;
    } cases[] = {
        {"empty", "", false, false, true, std::nullopt, {}},
        {"white space of several kinds", " \t\xE3\x80\x80\n", false, false, true, std::nullopt, {}},
        {"filter values in any case", "is:UNREAD HAS:Attachments", true, true, false, std::nullopt, {}},
        {"other values are no filter", "is:starred has:pdf", false, false, false, std::nullopt, {}},
        {"the first non-empty sender", "from: from:\"Ann B\" from:bob", false, false, false, "Ann B", {}},
        {"non-empty places in order", "in:Work in: in:\"Team notes\" in:Work", false, false, false, std::nullopt,
         {"Work", "Team notes", "Work"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SearchInput input{c.text};
        EXPECT_EQ(input.isUnread(), c.isUnread);
        EXPECT_EQ(input.hasAttachment(), c.hasAttachment);
        EXPECT_EQ(input.isBlank(), c.isBlank);
        EXPECT_EQ(input.from(), c.from);
        EXPECT_EQ(input.places(), c.places);
    }
    // Unlike from(), values() keeps an empty value: the first "from:" gives "", the "to:" token is
    // passed over, and the last one gives "b".
    EXPECT_EQ(SearchInput{"from: to:a from:b"}.values("from"), (std::vector<std::string>{"", "b"}));
}

// A token is partial only while nothing follows it, so any white space after it, the multi-byte
// kind included, leaves none. Completions replace this range, which makes its bounds matter.
TEST(SearchInput, ThePartialTokenRunsToTheEndOfTheText) {
    EXPECT_FALSE(SearchInput{""}.partialToken());
    EXPECT_FALSE(SearchInput{"   "}.partialToken());
    EXPECT_FALSE(SearchInput{"is:unread "}.partialToken());
    EXPECT_FALSE(SearchInput{"budget\xE3\x80\x80"}.partialToken());
    // The range is half-open: "budget " fills offsets 0 to 6, so "in:te" starts at 7 and ends
    // before 12.
    EXPECT_EQ(SearchInput{"budget in:te"}.partialToken(), (SearchInput::Token{{7, 12}, "in", "te"}));
    // A key with its colon is already split off, leaving an empty value, not a missing token.
    EXPECT_EQ(SearchInput{"x from:"}.partialToken(), (SearchInput::Token{{2, 7}, "from", ""}));
}

// Setting a filter removes every token of it, then appends the new one at the end with a trailing
// space, ready for the next word: "is:unread x" becomes "x", then "x is:unread ". Removal also
// takes the neighbouring spaces, so the words left are parted once and have none at the ends. An
// open quote would swallow an appended filter, so a straight quote closes it first, even after a
// typographic opening one. If the open quote belongs to the token being replaced, it goes with
// that token and needs no closing.
TEST(SearchInput, EditsLeaveNoStraySpaces) {
    const struct {
        const char* name;
        std::string text;
        // A plain function pointer, so the lambdas in the table cannot capture; each writes its
        // arguments out.
        void (*edit)(SearchInput&);
        std::string expected;
    } cases[] = {
        {"a leading token takes the space after it", "is:unread hello",
         [](SearchInput& input) { input.setUnread(false); }, "hello"},
        {"a trailing token takes the spaces around it", "hello is:unread  ",
         [](SearchInput& input) { input.setUnread(false); }, "hello"},
        {"a middle token takes the space before it", "a is:unread b",
         [](SearchInput& input) { input.setUnread(false); }, "a b"},
        {"every spelling goes", "a IS:Unread is:unread b", [](SearchInput& input) { input.setUnread(false); }, "a b"},
        {"a filter is appended after trimmed white space", "hello \t\xE3\x80\x80",
         [](SearchInput& input) { input.setUnread(true); }, "hello is:unread "},
        {"turning a filter on keeps it once", "is:unread x", [](SearchInput& input) { input.setUnread(true); },
         "x is:unread "},
        {"has:attachments is an attachment filter", "has:attachments x",
         [](SearchInput& input) { input.setHasAttachment(false); }, "x"},
        {"another has: value stays", "x has:pdf", [](SearchInput& input) { input.setHasAttachment(false); },
         "x has:pdf"},
        {"attachment filter on", "x", [](SearchInput& input) { input.setHasAttachment(true); }, "x has:attachment "},
        {"senders are replaced, a spaced one quoted", "from:ann from:\"Bo B\" x",
         [](SearchInput& input) { input.setFrom("Cy D"); }, "x from:\"Cy D\" "},
        {"an empty sender removes only", "x from:ann", [](SearchInput& input) { input.setFrom(""); }, "x"},
        {"a place with a space is quoted", "budget", [](SearchInput& input) { input.setPlace("Team notes"); },
         "budget in:\"Team notes\" "},
        {"no place removes it again", "budget in:\"Team notes\" ",
         [](SearchInput& input) { input.setPlace(std::nullopt); }, "budget"},
        {"a leading place is replaced", "in:work budget", [](SearchInput& input) { input.setPlace("Sent"); },
         "budget in:Sent "},
        {"tokens side by side at the start", "is:unread IS:unread  b", [](SearchInput& input) { input.setUnread(false); }, "b"},
        {"tokens around the only word", "is:unread  x  is:unread ", [](SearchInput& input) { input.setUnread(false); }, "x"},
        {"nothing but the filter", " is:unread \t is:unread ", [](SearchInput& input) { input.setUnread(false); }, ""},
        {"a filter closes a quote left open", "budget \"q", [](SearchInput& input) { input.setUnread(true); },
         "budget \"q\" is:unread "},
        {"a typographic quote left open, spaces inside kept", "x \xE2\x80\x9C" "a b ",
         [](SearchInput& input) { input.setHasAttachment(true); }, "x \xE2\x80\x9C" "a b\" has:attachment "},
        {"a sender after a quote left open", "x \"ann", [](SearchInput& input) { input.setFrom("bo"); },
         "x \"ann\" from:bo "},
        {"an open sender is replaced whole", "from:\"ann", [](SearchInput& input) { input.setFrom("bo"); }, "from:bo "},
        {"a closed quote stays as it is", "\"a b\"", [](SearchInput& input) { input.setPlace("Sent"); },
         "\"a b\" in:Sent "},
        {"a term on an empty text", "", [](SearchInput& input) { input.appendTerm("is:unread"); }, "is:unread "},
        {"a completion replaces the partial token", "budget in:te",
         [](SearchInput& input) { input.apply({"in:\"Team notes\"", "Team notes", std::nullopt}); },
         "budget in:\"Team notes\" "},
        {"a key completion waits for its value", "fr", [](SearchInput& input) { input.apply({"from:", "from:"}); },
         "from:"},
        {"without a partial token a completion is appended", "x ",
         [](SearchInput& input) { input.apply({"is:unread", "is:unread"}); }, "x is:unread "},
    };
    // Each case starts from a fresh input, and the whole text is compared, so the trailing space
    // after an appended filter is part of the result. A completion ending in a colon gets no such
    // space, because its value must follow directly: "fr" becomes "from:".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchInput input{c.text};
        c.edit(input);
        EXPECT_EQ(input.text, c.expected);
    }
}

// Each chip of the search field: what turns its filter on or off, and what reads it back.
struct SearchChipCase {
    const char* name;
    void (*set)(SearchInput&, bool);
    // Looks for the exact value that `set` writes, so a filter fused with the word before it, or a
    // place listed twice, does not pass as set.
    bool (*isSet)(const SearchInput&);
};
// The sender and place setters take an optional value, so off is passed as nullopt; the other two
// take the flag itself.
const SearchChipCase kSearchChips[] = {
    {"unread", [](SearchInput& input, bool on) { input.setUnread(on); },
     [](const SearchInput& input) { return input.isUnread(); }},
    {"attachment", [](SearchInput& input, bool on) { input.setHasAttachment(on); },
     [](const SearchInput& input) { return input.hasAttachment(); }},
    {"sender", [](SearchInput& input, bool on) { input.setFrom(on ? std::optional<std::string>("ann") : std::nullopt); },
     [](const SearchInput& input) { return input.from() == "ann"; }},
    {"place", [](SearchInput& input, bool on) { input.setPlace(on ? std::optional<std::string>("Sent") : std::nullopt); },
     [](const SearchInput& input) { return input.places() == std::vector<std::string>{"Sent"}; }},
};

// Traced for the first chip: on gives budget "q" is:unread with a trailing space, and off gives
// budget "q".
TEST(SearchInput, EachChipReadsTheFilterItAppendedAfterAQuoteLeftOpen) {
    for (const auto& chip : kSearchChips) {
        SCOPED_TRACE(chip.name);
        SearchInput input{"budget \"q"};
        chip.set(input, true);
        EXPECT_TRUE(chip.isSet(input)) << input.text;
        chip.set(input, false);
        EXPECT_FALSE(chip.isSet(input)) << input.text;
        // The closing quote stays after the filter is gone, so the text differs from the start and
        // only the parsed queries can be equal.
        EXPECT_EQ(SearchQuery(input.text), SearchQuery("budget \"q")) << input.text;
    }
}

// A last character that takes in what follows it (a prepended concatenation mark) or that is no
// plain letter: each chip's filter still reads as set, a second click leaves the text alone, and
// turning it off leaves the search the user typed.
TEST(SearchInput, EachChipReadsTheFilterItAppendedAfterAnyLastCharacter) {
    // Under Unicode's grapheme rules some of these characters join with the space after them, so a
    // space put before the filter may not count as a separator on its own. The entries with spaces
    // or an open quote combine this with the trimming and quote closing tested above.
    const struct {
        const char* name;
        std::string text;
    } endings[] = {
        {"Malayalam dot reph", "budget \u0D4E"},
        {"Arabic number sign", "budget \u0600"},
        {"Kaithi number sign", "budget \U000110BD"},
        {"a mark followed by its space", "budget \u0D4E "},
        {"a mark inside a quote left open", "budget \"q\u0600"},
        {"a combining mark", "budget e\u0301"},
        {"a combining mark on a space", "budget \u0301"},
        {"a zero-width joiner", "budget \U0001F44D\u200D"},
        {"trailing spaces", "budget \u0D4E  \t"},
    };
    // Runs all 36 pairs of nine endings and four chips; the trace names both, as either can be the
    // cause of a failure.
    for (const auto& ending : endings) {
        for (const auto& chip : kSearchChips) {
            SCOPED_TRACE(std::string(ending.name) + ", " + chip.name);
            SearchInput input{ending.text};
            chip.set(input, true);
            EXPECT_TRUE(chip.isSet(input)) << input.text;
            // The second click removes the filter and appends it again, so the text must come out
            // the same and not gain a space or separator each time.
            const std::string once = input.text;
            chip.set(input, true);
            EXPECT_EQ(input.text, once);
            chip.set(input, false);
            EXPECT_FALSE(chip.isSet(input)) << input.text;
            // Compared as queries, since white space trimmed before the append does not come back
            // when the filter is removed.
            EXPECT_EQ(SearchQuery(input.text), SearchQuery(ending.text)) << input.text;
        }
    }
}

// Only the partial token is matched, by prefix and in any case: "in:te" finds "Team notes" but not
// "Travel". Spaces come before the fixed places, and a space named like a place takes its
// position, so "in:tr" offers "in:TRASH" once. A value already typed out offers nothing. With two
// spaces and five places, "in:" has seven candidates, and the cap of six cuts off "in:trash".
TEST(SearchInput, CompletesTheTokenBeingTyped) {
    // Deliberately not in alphabetical order: the completions must keep the order in which the
    // spaces are passed.
    const std::vector<SearchSpace> travel = {{"s1", "Travel"}, {"s2", "Team notes"}};
    const struct {
        const char* name;
        std::string text;
        std::vector<SearchSpace> spaces;
        std::vector<std::string> inserts;
    } cases[] = {
        {"empty", "", {}, kBaseInserts},
        {"blank", "   ", {}, kBaseInserts},
        {"filters typed are left out", "is:unread has:attachments ", {}, {"from:", "to:", "in:"}},
        {"a key being typed", "fr", {}, {"from:"}},
        {"any key starting so", "x i", {}, {"is:unread", "in:"}},
        {"a key typed out without its colon", "from", {}, {"from:"}},
        {"a typed-out key is not offered again", "in:", {}, {"in:all", "in:sent", "in:drafts", "in:scheduled", "in:trash"}},
        {"an empty quoted token has nothing to complete", "\"\"", {}, {}},
        {"spaces before places", "in:tr", travel, {"in:Travel", "in:trash"}},
        {"a space's name with a space is quoted", "in:te", travel, {"in:\"Team notes\""}},
        {"another word of a place", "in:bin", {}, {"in:trash"}},
        {"a space named like a place stands for it", "in:tr", {{"s3", "TRASH"}}, {"in:TRASH"}},
        {"a place typed out", "in:trash", {}, {}},
        {"a space typed out", "in:travel", travel, {}},
        {"at most six", "in:", travel, {"in:Travel", "in:\"Team notes\"", "in:all", "in:sent", "in:drafts", "in:scheduled"}},
        {"is: being typed", "is:un", {}, {"is:unread"}},
        {"is: typed out", "is:unread", {}, {}},
        {"has: alone", "has:", {}, {"has:attachment"}},
        {"has: with another value", "has:pdf", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(insertsOf(SearchInput{c.text}.completions(c.spaces, {})), c.inserts);
    }

    // The inserted word and the shown title differ for a fixed place, "trash" against "Trash",
    // which the inserts alone would not show.
    const auto placeCompletions = SearchInput{"in:tr"}.completions(travel, {});
    EXPECT_EQ(placeCompletions, (std::vector<SearchCompletion>{{"in:Travel", "Travel", std::nullopt},
                                                               {"in:trash", "Trash", std::nullopt}}));
    EXPECT_EQ(SearchInput{}.completions({}, {}).front(), (SearchCompletion{"from:", "from:", "sender"}));
}

TEST(SearchInput, OffersTheFirstSixSendersForAnAddressKey) {
    std::vector<Participant> senders = {{"Ann", "ann@example.com"}, {"", "bob@example.com"}};
    for (const char* email : {"c@x.org", "d@x.org", "e@x.org", "f@x.org", "g@x.org"}) senders.push_back({"", email});

    const auto fromCompletions = SearchInput{"from:"}.completions({}, senders);
    // Stops the test on a wrong size, because the lines below index into the list.
    ASSERT_EQ(fromCompletions.size(), 6u);
    // A named sender shows the name with the address beside it; the nameless one below shows the
    // address as its title and repeats nothing.
    EXPECT_EQ(fromCompletions[0], (SearchCompletion{"from:ann@example.com", "Ann", "ann@example.com"}));
    EXPECT_EQ(fromCompletions[1], (SearchCompletion{"from:bob@example.com", "bob@example.com", std::nullopt}));
    EXPECT_EQ(fromCompletions[5].insert, "from:f@x.org");
    // The typed value does not filter: the senders already answer it.
    EXPECT_EQ(insertsOf(SearchInput{"x to:zz"}.completions({}, {senders[0]})),
              (std::vector<std::string>{"to:ann@example.com"}));
}

// White space alone decides: a value with a quote mark inside but no space is returned unchanged.
TEST(SearchInput, QuotesAValueHoldingWhiteSpace) {
    EXPECT_EQ(SearchInput::quoted("Work"), "Work");
    EXPECT_EQ(SearchInput::quoted("Team notes"), "\"Team notes\"");
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ(SearchInput::quoted("a\xC2\xA0" "b"), "\"a\xC2\xA0" "b\"");
    EXPECT_EQ(SearchInput::quoted("say\"hi"), "say\"hi");
}

}  // namespace
}  // namespace velmo
