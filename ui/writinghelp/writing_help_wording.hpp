#pragma once
// Every text the writing help shows or announces, word for word. The composer's own words about a
// taken rewrite (ComposerWording) are these same constants.
#include <string>
#include <string_view>

#include "core/assist/assist_error.hpp"
#include "core/assist/assist_incomplete.hpp"
#include "core/assist/writing_notes.hpp"

namespace velmo {

struct WritingHelpWording {
    WritingHelpWording() = delete;

    static constexpr std::string_view rewriteCommand = "Rewrite";
    static constexpr std::string_view notesTitle = "Notes";
    static constexpr std::string_view rewriteTitle = "Rewrite";
    static constexpr std::string_view writingNotes = "Writing notes";
    static constexpr std::string_view instructionPrompt = "What to change, such as shorter";
    static constexpr std::string_view draftPrompt = "What should the mail say";
    static constexpr std::string_view nothingToRewrite = "Write a few words first, or say what the mail should say.";
    static constexpr std::string_view disclosureTitle = "Rewrite sends this draft and the thread to Anthropic";
    static constexpr std::string_view disclosureConfirm = "Rewrite";
    static constexpr std::string_view notNow = "Not now";
    // This build asks Anthropic with the user's own key; no relay stands between.
    static constexpr std::string_view relayPromise =
        "Sent from this computer to Anthropic with your own API key, only when you ask.";
    static constexpr std::string_view openSettingsTitle = "Open Settings";
    static constexpr std::string_view turnedOffTitle = "The writing help is turned off";
    static constexpr std::string_view turnedOffHint = "Turn it on in Settings, under Writing help.";
    // The writing help is on, but no API key is stored yet.
    static constexpr std::string_view needsKeyText =
        "Writing help needs your API key. Add it in Settings, under Writing help.";
    static constexpr std::string_view declinedText = "Anthropic declined to rewrite this. Your draft is unchanged.";
    static constexpr std::string_view tooLongText = "This conversation is too long to send in full.";
    static constexpr std::string_view sendLatestFiveTitle = "Send only the latest five messages";
    static constexpr std::string_view tryAgainTitle = "Try again";
    static constexpr std::string_view unavailableText = "The writing help isn\u2019t available right now. Try again later.";
    static constexpr std::string_view replacedText = "Replaced with the rewrite";
    static constexpr std::string_view unusableText = "The answer didn\u2019t come back in a usable form. Try again.";
    static constexpr std::string_view rewriteUndoneText = "Rewrite undone";
    static constexpr std::string_view thisThread = "This thread";
    static constexpr std::string_view toneTitle = "Tone";
    static constexpr std::string_view briefTitle = "Brief";
    static constexpr std::string_view tagsTitle = "Tags";
    static constexpr std::string_view briefPrompt = "Who this is, what matters, what to avoid";
    static constexpr std::string_view tagPrompt = "Add a word";
    static constexpr std::string_view saveFailed = "Couldn\u2019t save the note. Try again.";
    static constexpr std::string_view emptyNotes = "Tone, brief and tags";
    static constexpr std::string_view inUse = "In use";

    // How a request reaches Anthropic, which decides what the disclosure promises.
    enum class Route { ownKey, relay };

    // The words for a failure; `cancelled` has none. Payloads change nothing.
    [[nodiscard]] static std::string_view failureText(const AssistError& error) noexcept;
    [[nodiscard]] static std::string_view incompleteText(AssistIncomplete reason) noexcept;
    // What goes where when the user asks: the draft and notes, with the thread when included.
    [[nodiscard]] static std::string disclosure(bool includesThread, Route route = Route::ownKey);
    // "Writing…", with the characters received once there are any.
    [[nodiscard]] static std::string progress(int characters);
    // Announced when alternatives arrive: "One alternative", else "3 alternatives".
    [[nodiscard]] static std::string alternativesCount(int count);
    // "Alternative 1 of 3" for index 0 of three.
    [[nodiscard]] static std::string alternative(int index, int count);
    // The failures a sign-in may mend: the tray then offers the accounts.
    [[nodiscard]] static bool needsAccounts(const AssistError& error) noexcept;
    // The failures that may pass when tried again.
    [[nodiscard]] static bool canRetry(const AssistError& error) noexcept;
    // One line about the notes that apply: the tone, up to five tags, else "Brief".
    [[nodiscard]] static std::string notesSummary(const WritingNotes& notes);
    // "2 of 5 tags".
    [[nodiscard]] static std::string tagCount(int count);
    // "Warm, from This thread".
    [[nodiscard]] static std::string inherited(std::string_view value, std::string_view source);
};

}  // namespace velmo
