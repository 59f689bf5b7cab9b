/*
 * Pins the exact words the writing help shows, and the two flags that go with each failure,
 * against literals written out here. One table of failures serves two tests: the first checks each
 * row's text and flags, while another collects the table's texts with the fixed and built ones and
 * searches them for names from another platform. The remaining tests check the counted and joined
 * texts and the one-line notes summary. Changing a text on purpose therefore means changing its
 * literal here as well.
 */
#include "ui/writinghelp/writing_help_wording.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {
namespace {

using ErrorCase = AssistError::Case;

// One expected outcome: the error, its exact text, and whether the user is offered another try or
// the accounts.
struct FailureRow {
    AssistError error;
    std::string_view text;
    bool canRetry;
    bool needsAccounts;
};

// These texts are spelled out again instead of being taken from WritingHelpWording. Comparing a
// constant with itself would let a changed word pass unnoticed.
const std::string_view kUnusable = "The answer didn\u2019t come back in a usable form. Try again.";
const std::string_view kBusy = "Anthropic is busy right now. Try again in a moment.";
const std::string_view kUnreachable = "Couldn\u2019t reach Anthropic. Try again.";
// Rows that share this text can still differ in their flags: relayUnavailable may be tried again,
// while invalidKey, permissionDenied, billing and modelUnavailable may not. The text alone does
// not tell what can follow.
const std::string_view kUnavailable = "The writing help isn\u2019t available right now. Try again later.";
const std::string_view kRelay = "Velmo\u2019s relay didn\u2019t accept this computer. Signing in again in Settings may help.";

// Every case, the payload cases twice with different payloads: the words never follow the payload.
std::vector<FailureRow> failureRows() {
    using std::chrono::seconds;
    // No row sets both flags: a failure that a sign-in may mend is not offered a plain retry. Some
    // rows set neither, such as emptyInput and dailyLimitReached, where repeating the same request
    // at once would not help.
    return {
        {AssistError::invalidRequest("bad field"), kUnusable, true, false},
        {AssistError::invalidRequest(""), kUnusable, true, false},
        {AssistError::rateLimited(seconds(30)), kBusy, true, false},
        {AssistError::rateLimited(std::nullopt), kBusy, true, false},
        {AssistError::server(503), kUnreachable, true, false},
        {AssistError::server(std::nullopt), kUnreachable, true, false},
        {AssistError::network(-1001), kUnreachable, true, false},
        {AssistError::network(-1005), kUnreachable, true, false},
        {AssistError::keyUnavailable(-25300),
         "Couldn\u2019t read the writing help\u2019s key from the keyring. Try again.", true, false},
        {AssistError(ErrorCase::emptyInput), "Write a few words first, or say what the mail should say.", false, false},
        {AssistError(ErrorCase::invalidKey), kUnavailable, false, false},
        {AssistError(ErrorCase::permissionDenied), kUnavailable, false, false},
        {AssistError(ErrorCase::billing), kUnavailable, false, false},
        {AssistError(ErrorCase::modelUnavailable), kUnavailable, false, false},
        {AssistError(ErrorCase::requestTooLarge), "This conversation is too long to send in full.", false, false},
        {AssistError(ErrorCase::overloaded), kBusy, true, false},
        {AssistError(ErrorCase::offline), "You\u2019re offline. Rewrite needs a connection.", true, false},
        {AssistError(ErrorCase::interrupted), kUnreachable, true, false},
        {AssistError(ErrorCase::unexpectedResponse), kUnusable, true, false},
        {AssistError(ErrorCase::memoryUnavailable), "Couldn\u2019t read your writing notes. Try again.", true, false},
        {AssistError(ErrorCase::cancelled), "", false, false},
        {AssistError(ErrorCase::notSignedIn), "Rewrite needs a signed-in Google account. Sign in again in Settings.", false,
         true},
        {AssistError(ErrorCase::relayRefused), kRelay, false, true},
        {AssistError(ErrorCase::relayUnauthorized), kRelay, false, true},
        {AssistError(ErrorCase::dailyLimitReached), "Rewrite reached today\u2019s limit. It\u2019s back tomorrow.", false,
         false},
        {AssistError(ErrorCase::relayUnavailable), kUnavailable, true, false},
    };
}

TEST(WritingHelpWordingTest, WordsEveryFailureAndTellsWhatCanFollow) {
    // One slot for each case, indexed by the enumerator's value. The size takes relayUnavailable
    // as the highest value, so a case added after it needs this bound moved, or its row would
    // index past the end.
    std::vector<bool> seen(static_cast<std::size_t>(ErrorCase::relayUnavailable) + 1, false);
    for (const FailureRow& row : failureRows()) {
        // Puts the case's log name into the output of a failed check, since the loop would
        // otherwise not tell which row broke.
        SCOPED_TRACE(row.error.logName());
        seen[static_cast<std::size_t>(row.error.which())] = true;
        EXPECT_EQ(WritingHelpWording::failureText(row.error), row.text);
        EXPECT_EQ(WritingHelpWording::canRetry(row.error), row.canRetry);
        EXPECT_EQ(WritingHelpWording::needsAccounts(row.error), row.needsAccounts);
    }
    // A slot still false is a case without a row, so a new case within the bound fails here until
    // its words are decided.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0) << "a case of AssistError has no row";
}

// Every text of the room, the built ones included.
std::vector<std::string> everyText() {
    using W = WritingHelpWording;
    // This list is kept by hand. A constant added to WritingHelpWording is searched for foreign
    // names only once it is listed here too.
    std::vector<std::string> texts{
        std::string(W::rewriteCommand), std::string(W::notesTitle), std::string(W::rewriteTitle),
        std::string(W::writingNotes), std::string(W::instructionPrompt), std::string(W::draftPrompt),
        std::string(W::nothingToRewrite), std::string(W::disclosureTitle), std::string(W::disclosureConfirm),
        std::string(W::notNow), std::string(W::relayPromise), std::string(W::openSettingsTitle),
        std::string(W::turnedOffTitle), std::string(W::turnedOffHint), std::string(W::needsKeyText),
        std::string(W::declinedText), std::string(W::tooLongText), std::string(W::sendLatestFiveTitle),
        std::string(W::tryAgainTitle), std::string(W::unavailableText), std::string(W::replacedText),
        std::string(W::unusableText), std::string(W::rewriteUndoneText), std::string(W::thisThread),
        std::string(W::toneTitle), std::string(W::briefTitle), std::string(W::tagsTitle),
        std::string(W::briefPrompt), std::string(W::tagPrompt), std::string(W::saveFailed),
        std::string(W::emptyNotes), std::string(W::inUse),
    };
    // The cancelled row adds an empty string, which is harmless because no searched word can be
    // found in it. emplace_back is needed because a string is built from a string_view only
    // explicitly.
    for (const FailureRow& row : failureRows()) texts.emplace_back(W::failureText(row.error));
    for (AssistIncomplete reason : {AssistIncomplete::outputLimit, AssistIncomplete::contextWindow,
                                    AssistIncomplete::noSuggestion}) {
        texts.emplace_back(W::incompleteText(reason));
    }
    // Both values of the flag with both routes give four disclosures, so each wording variant is
    // searched.
    for (bool thread : {true, false}) {
        texts.push_back(W::disclosure(thread, W::Route::ownKey));
        texts.push_back(W::disclosure(thread, W::Route::relay));
    }
    return texts;
}

// The search is by substring and heeds case: "Mac" would also be found in "Machine", but not in
// "machine".
TEST(WritingHelpWordingTest, NamesNothingOfAnotherPlatform) {
    for (const std::string& text : everyText()) {
        for (std::string_view word : {"Mac", "Keychain", "System Settings", "Finder"}) {
            EXPECT_EQ(text.find(word), std::string::npos) << text;
        }
    }
}

TEST(WritingHelpWordingTest, BuildsTheCountedAndJoinedTexts) {
    using W = WritingHelpWording;
    // A count of zero or less leaves only the bare word, so a request that has received nothing
    // yet shows no number.
    EXPECT_EQ(W::progress(0), "Writing\u2026");
    EXPECT_EQ(W::progress(-3), "Writing\u2026");
    EXPECT_EQ(W::progress(42), "Writing\u2026 42 characters so far");
    // The index counts from zero and the text from one: index 0 of three reads "1 of 3".
    EXPECT_EQ(W::alternative(0, 3), "Alternative 1 of 3");
    EXPECT_EQ(W::tagCount(2), "2 of 5 tags");
    EXPECT_EQ(W::inherited("Warm", "Travel"), "Warm, from Travel");
    EXPECT_EQ(W::incompleteText(AssistIncomplete::contextWindow),
              "The answer was cut short, so nothing is shown. A shorter selection may work.");
    EXPECT_EQ(W::incompleteText(AssistIncomplete::noSuggestion),
              "No new wording came back. An instruction such as \u201Cshorter\u201D may help.");
    // Leaves the route out on purpose, which also pins the default to the user's own key.
    EXPECT_EQ(W::disclosure(true), "Your draft, the text of this conversation and your writing notes go straight from "
                                   "this computer to Anthropic with your API key, only when you ask. No attachments, "
                                   "no pictures, nothing else from your mailbox.");
    EXPECT_EQ(W::disclosure(false, W::Route::relay),
              "Your draft and your writing notes go through Velmo\u2019s relay to Anthropic, only when you ask. The "
              "relay learns your Google address and stores nothing. No attachments, no pictures, nothing else from "
              "your mailbox.");
}

// The three slots of WritingNotes run from the narrowest level to the broadest: thread first,
// account last. The row order of the notes therefore decides which tone wins and which tags come
// first.
TEST(WritingHelpWordingTest, SummarisesTheNotesThatApply) {
    // Returns an optional so that a note can stand next to std::nullopt in a row, where a level
    // has no note.
    const auto note = [](std::string brief, std::vector<std::string> tags = {},
                         std::optional<WritingTone> tone = std::nullopt) {
        return std::optional<WritingNote>(WritingNote(std::move(brief), std::move(tags), tone));
    };
    struct Row {
        std::string_view name;
        WritingNotes notes;
        std::string_view summary;
    };
    // In the row with seven tags, a, b and c come from the first slot. The second slot's b is a
    // repeat and is skipped, d follows, and e fills the fifth place, so f and g are left out.
    const std::vector<Row> rows{
        {"account tone, thread tags", {note("", {"a", "b"}), std::nullopt, note("", {}, WritingTone::warm)},
         "Warm \u00B7 a, b"},
        {"thread tone beats the account's",
         {note("", {}, WritingTone::direct), std::nullopt, note("", {}, WritingTone::warm)}, "Direct"},
        {"five of seven tags, a repeat once at its first place",
         {note("", {"a", "b", "c"}), note("", {"b", "d"}), note("", {"e", "f", "g"})}, "a, b, c, d, e"},
        {"a blank brief does not count", {note("   "), std::nullopt, std::nullopt}, "Tone, brief and tags"},
        {"a brief alone", {std::nullopt, note("Keep it short."), std::nullopt}, "Brief"},
        {"a brief beside a tone is not named", {note("Short."), std::nullopt, note("", {}, WritingTone::mine)},
         "My tone"},
        {"nothing", {}, "Tone, brief and tags"},
    };
    for (const Row& row : rows) {
        // Names the row in a failed check, as the summary alone may not identify it.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WritingHelpWording::notesSummary(row.notes), row.summary);
    }
}

}  // namespace
}  // namespace velmo
