/*
 * Turns the errors, outcomes and counts of writing help into the sentences that the user reads.
 * Nothing here keeps state: fixed sentences come back as views of constants, and those built from
 * values as new strings. Three functions sort the same error cases, for the message, for the way
 * to the accounts and for a retry, so a new case has to be considered in each of them.
 */
#include "ui/writinghelp/writing_help_wording.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/assist/assist_text.hpp"
#include "core/assist/writing_tone.hpp"

namespace velmo {

namespace {

// These two lines each serve several error cases below, so a new wording reaches all of them.
constexpr std::string_view kBusy = "Anthropic is busy right now. Try again in a moment.";
constexpr std::string_view kUnreachable = "Couldn\u2019t reach Anthropic. Try again.";


}  // namespace

// Several causes share one message when the user can do the same about them. The switch has no
// default, so a compiler that checks enum switches can report a case that is not listed; the
// return after it covers a value outside the list.
std::string_view WritingHelpWording::failureText(const AssistError& error) noexcept {
    using Case = AssistError::Case;
    switch (error.which()) {
        case Case::invalidRequest:
        case Case::unexpectedResponse: return unusableText;
        case Case::rateLimited:
        case Case::overloaded: return kBusy;
        case Case::server:
        case Case::network:
        case Case::interrupted: return kUnreachable;
        case Case::keyUnavailable: return "Couldn\u2019t read the writing help\u2019s key from the keyring. Try again.";
        case Case::emptyInput: return nothingToRewrite;
        case Case::invalidKey:
        case Case::permissionDenied:
        case Case::billing:
        case Case::modelUnavailable:
        case Case::relayUnavailable: return unavailableText;
        case Case::requestTooLarge: return tooLongText;
        case Case::offline: return "You\u2019re offline. Rewrite needs a connection.";
        case Case::memoryUnavailable: return "Couldn\u2019t read your writing notes. Try again.";
        // A cancel is no failure to report, so there is no text for it.
        case Case::cancelled: return {};
        case Case::notSignedIn: return "Rewrite needs a signed-in Google account. Sign in again in Settings.";
        case Case::relayRefused:
        case Case::relayUnauthorized:
            return "Velmo\u2019s relay didn\u2019t accept this computer. Signing in again in Settings may help.";
        case Case::dailyLimitReached: return "Rewrite reached today\u2019s limit. It\u2019s back tomorrow.";
    }
    return unavailableText;
}

// The missing suggestion leaves the switch and shares the last return with any value not listed.
std::string_view WritingHelpWording::incompleteText(AssistIncomplete reason) noexcept {
    switch (reason) {
        case AssistIncomplete::outputLimit:
        case AssistIncomplete::contextWindow:
            return "The answer was cut short, so nothing is shown. A shorter selection may work.";
        case AssistIncomplete::noSuggestion: break;
    }
    return "No new wording came back. An instruction such as \u201Cshorter\u201D may help.";
}

// The opening ends in the verb "go" and each route's part starts with a space, so the halves must
// be changed together: without a thread and with the user's own key it reads "Your draft and your
// writing notes go straight from this computer", and so on.
std::string WritingHelpWording::disclosure(bool includesThread, Route route) {
    std::string text = includesThread ? "Your draft, the text of this conversation and your writing notes go"
                                      : "Your draft and your writing notes go";
    switch (route) {
        case Route::ownKey:
            text += " straight from this computer to Anthropic with your API key, only when you ask. No attachments, "
                    "no pictures, nothing else from your mailbox.";
            break;
        case Route::relay:
            text += " through Velmo\u2019s relay to Anthropic, only when you ask. The relay learns your Google "
                    "address and stores nothing. No attachments, no pictures, nothing else from your mailbox.";
            break;
    }
    return text;
}

// Until the first character arrives no number is shown: 0 gives the bare word, 12 adds "12
// characters so far".
std::string WritingHelpWording::progress(int characters) {
    if (characters < 1) return "Writing\u2026";
    return "Writing\u2026 " + std::to_string(characters) + " characters so far";
}

// Zero takes the plural, "0 alternatives".
std::string WritingHelpWording::alternativesCount(int count) {
    if (count == 1) return "One alternative";
    return std::to_string(count) + " alternatives";
}

// `index` counts from zero: index 0 of 3 reads "Alternative 1 of 3".
std::string WritingHelpWording::alternative(int index, int count) {
    return "Alternative " + std::to_string(index + 1) + " of " + std::to_string(count);
}

// These are the cases whose message tells the user to sign in again in Settings.
bool WritingHelpWording::needsAccounts(const AssistError& error) noexcept {
    using Case = AssistError::Case;
    const Case which = error.which();
    return which == Case::notSignedIn || which == Case::relayRefused || which == Case::relayUnauthorized;
}

// The default makes a new error case one without a retry until it is listed here. Cases such as
// `emptyInput`, `billing` and `dailyLimitReached` end there.
bool WritingHelpWording::canRetry(const AssistError& error) noexcept {
    using Case = AssistError::Case;
    switch (error.which()) {
        case Case::invalidRequest:
        case Case::rateLimited:
        case Case::server:
        case Case::network:
        case Case::keyUnavailable:
        case Case::overloaded:
        case Case::offline:
        case Case::interrupted:
        case Case::unexpectedResponse:
        case Case::memoryUnavailable:
        case Case::relayUnavailable: return true;
        default: return false;
    }
}

// The tone comes first, then the tags. A brief is mentioned just when there is neither, so a tone
// with the tags "clients" and "travel" gives the tone's title, a middle dot and "clients, travel".
std::string WritingHelpWording::notesSummary(const WritingNotes& notes) {
    std::vector<std::string> parts;
    const auto tone = notes.tone();
    if (tone) parts.emplace_back(title(tone->value));
    const std::vector<std::string> tags = notes.allTags();
    if (!tags.empty()) {
        std::string joined;
        // The line stops at the limit for one note, even if the tags of all levels together are
        // more.
        for (std::size_t i = 0; i < tags.size() && i < WritingNote::tagLimit; ++i) {
            if (i > 0) joined += ", ";
            joined += tags[i];
        }
        parts.push_back(std::move(joined));
    } else if (!tone) {
        // One level with a brief is enough; a level without a note is passed over before its brief
        // is read.
        const bool anyBrief = std::any_of(WritingNoteLevel::allKinds.begin(), WritingNoteLevel::allKinds.end(),
                                          [&notes](WritingNoteLevel::Kind kind) {
                                              const auto& note = notes[kind];
                                              return note && holdsText(note->brief);
                                          });
        if (anyBrief) parts.emplace_back(briefTitle);
    }
    if (parts.empty()) return std::string(emptyNotes);
    std::string line;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) line += " \u00B7 ";
        line += parts[i];
    }
    return line;
}

// Uses the same limit that caps the summary's tags, so the two cannot drift apart.
std::string WritingHelpWording::tagCount(int count) {
    return std::to_string(count) + " of " + std::to_string(WritingNote::tagLimit) + " tags";
}

// For a value taken over from another level: "Warm" and "Work" give "Warm, from Work".
std::string WritingHelpWording::inherited(std::string_view value, std::string_view source) {
    std::string text(value);
    text += ", from ";
    text += source;
    return text;
}

}  // namespace velmo
