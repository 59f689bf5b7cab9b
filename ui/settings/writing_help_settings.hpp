#pragma once
// What the writing-help section of the settings shows, worked out apart from its widgets: the
// levels whose notes it edits, the line each dictation language's speech model gets, the parts of
// an account's tone row, and the words of the API key row. Pure, main thread or not.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/dictation/dictation_values.hpp"
#include "ui/mailbox/account_summary.hpp"
#include "ui/mailbox/space_summary.hpp"
#include "ui/writinghelp/dictation_model.hpp"
#include "ui/writinghelp/tone_profile_model.hpp"
#include "ui/writinghelp/writing_notes_editor.hpp"

namespace velmo {

class Calendar;
class Locale;

struct WritingHelpSettingsWording {
    WritingHelpSettingsWording() = delete;

    static constexpr std::string_view switchTitle = "Writing help";
    static constexpr std::string_view switchDetail = "Offers Rewrite and Draft in the composer, only when you ask.";
    static constexpr std::string_view notesTitle = "Writing notes";
    static constexpr std::string_view notesText =
        "A tone, a brief and a few tags for each account and each space, as in the composer. They go along when "
        "you ask for a rewrite from there. A thread\u2019s own notes are in its composer.";
    // The key row: the one way the user's own key reaches this computer's keyring.
    static constexpr std::string_view keyTitle = "API key";
    static constexpr std::string_view keyPrompt = "sk-ant-\u2026";
    static constexpr std::string_view saveKey = "Save key";
    static constexpr std::string_view removeKey = "Remove key";
    static constexpr std::string_view keySaved = "A key is saved in this computer\u2019s keyring.";
    static constexpr std::string_view noKey = "No key yet. Writing help needs one.";
    static constexpr std::string_view invalidKey = "That doesn\u2019t look like an API key.";
    static constexpr std::string_view keyringFailed = "The keyring didn\u2019t answer. Try again.";

    static constexpr std::string_view dictationTitle = "Dictation";
    static constexpr std::string_view languageDetail = "Dictates in this language. The composer can switch it.";
    static constexpr std::string_view languageGroup = "Dictation language";
    // Our own stored consent, which the composer's first dictation asks for.
    static constexpr std::string_view microphoneTitle = "Use the microphone for dictation";
    static constexpr std::string_view microphoneDetail = "Velmo records only while you dictate.";
    static constexpr std::string_view toneLabel = "Tone profile";
    static constexpr std::string_view toneEmptyPreview = "Not learned yet";

    // "Install German for dictation": the install button's name for assistive technologies.
    [[nodiscard]] static std::string installLabel(DictationLanguage language);
    // "German for ann@example.com": a language chip's name for assistive technologies.
    [[nodiscard]] static std::string languageChipLabel(DictationLanguage language, std::string_view email);
    [[nodiscard]] static std::string learnLabel(std::string_view email);
    [[nodiscard]] static std::string deleteLabel(std::string_view email);
};

// One level per account (its short name, else its address), then one per space, in their orders.
[[nodiscard]] std::vector<WritingNotesEditor::Target> writingNoteTargets(const std::vector<AccountSummary>& accounts,
                                                                         const std::vector<SpaceSummary>& spaces);

// The title an account's rows go by: its short name, else its address.
[[nodiscard]] std::string accountRowTitle(const AccountSummary& account);

// A language's speech-model line: a running install, else a failed one, else the known state,
// else "Checking".
[[nodiscard]] std::string dictationModelLine(DictationLanguage language,
                                             const std::map<DictationLanguage, double>& downloads,
                                             const std::set<DictationLanguage>& failedDownloads,
                                             const DictationModel::ModelStates& states);
// Install is offered while the model needs installing and no install of it runs.
[[nodiscard]] bool offersModelInstall(DictationLanguage language, const std::map<DictationLanguage, double>& downloads,
                                      const DictationModel::ModelStates& states);

// The parts of one account's row under its tone profile.
struct ToneAccessoryPlan {
    // Only for a learned profile with text.
    std::optional<std::string> learnedLine{};
    std::string sampleLine{};
    // While learning, in place of both buttons.
    std::optional<std::string> readingLine{};
    bool showsLearn = false;
    bool learnEnabled = false;
    std::string learnLabel{};
    bool showsDelete = false;
    std::string deleteLabel{};
    // The failure of the last learning or a save, delete or edit the store refused.
    std::optional<std::string> failure{};

    bool operator==(const ToneAccessoryPlan&) const = default;
};

[[nodiscard]] ToneAccessoryPlan toneAccessoryPlan(const ToneProfileModel& tone, const AccountSummary& account,
                                                  const Calendar& calendar, const Locale& locale);

}  // namespace velmo
