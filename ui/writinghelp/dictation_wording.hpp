#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/dictation/dictation_values.hpp"

namespace velmo {

// The texts of dictation that the user hears or reads. Fixed English texts and pure builders; a
// language is named by its display name ("German").
class DictationWording {
public:
    DictationWording() = delete;

    static constexpr const char* dictate = "Dictate";
    static constexpr const char* stop = "Stop";
    static constexpr const char* listening = "Listening";
    static constexpr const char* gettingReady = "Getting ready";
    static constexpr const char* settling = "Settling the last words";
    static constexpr const char* tooQuiet = "Too quiet to hear. Speak a little louder or come closer.";
    static constexpr const char* polish = "Polish";
    static constexpr const char* keepAsSpoken = "Keep as spoken";
    static constexpr const char* polished = "Polished";
    static constexpr const char* asSpoken = "As spoken";
    // Speech models are installed from this computer, never downloaded.
    static constexpr const char* download = "Install";
    static constexpr const char* tryAgain = "Try again";
    // Our own microphone setting, under Writing help.
    static constexpr const char* openSettings = "Open Settings";
    static constexpr const char* microphoneDenied = "Velmo can’t use the microphone.";
    static constexpr const char* microphoneHelp = "Allow it in Settings, under Writing help.";
    static constexpr const char* privacyNote =
        "Dictation runs on this computer. Your voice is never stored or sent anywhere.";

    // "German dictation needs its speech model installed on this computer once."
    [[nodiscard]] static std::string needsDownload(DictationLanguage language);
    // "Dictation in German isn’t available on this computer."
    [[nodiscard]] static std::string unavailable(DictationLanguage language);
    // "Installing German for dictation, 46 %": the fraction in whole percent, halves away from zero.
    [[nodiscard]] static std::string downloading(DictationLanguage language, double progress);
    // Announced when a dictation wrote its words: "Dictated one word", "Dictated 3 words".
    [[nodiscard]] static std::string dictated(int words);
    // The words of a text: its pieces between whitespace, empty ones dropped.
    [[nodiscard]] static int wordCount(std::string_view text);
    // What the settings say of a language's speech model; none: not known yet.
    [[nodiscard]] static std::string modelStateLabel(std::optional<DictationModelState> state);
    [[nodiscard]] static std::string message(DictationError error, DictationLanguage language);
};

}  // namespace velmo
