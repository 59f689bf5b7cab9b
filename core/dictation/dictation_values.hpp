#pragma once
// The values every dictation step speaks in: the language a dictation runs in, what has been heard
// so far, and why a dictation could not go on.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// The languages dictation runs in, in the order they are offered.
enum class DictationLanguage : std::uint8_t { german, english };

template <>
struct RawNames<DictationLanguage> {
    static constexpr std::pair<DictationLanguage, std::string_view> table[] = {
        {DictationLanguage::german, "de"},
        {DictationLanguage::english, "en"},
    };
};

// "de_DE", "en_US": the locale the recogniser is asked for.
[[nodiscard]] std::string_view localeIdentifier(DictationLanguage language) noexcept;
// "German", "English".
[[nodiscard]] std::string_view displayName(DictationLanguage language) noexcept;
// The raw value upper-cased: "DE", "EN".
[[nodiscard]] std::string_view shortName(DictationLanguage language) noexcept;
// The language of the first identifier ("de-CH", "en_GB.UTF-8", "DE") whose language code is
// German or English; English when none is, also for no identifiers.
[[nodiscard]] DictationLanguage dictationLanguage(const std::vector<std::string>& preferredLanguages);
// Reads one environment variable; none when it is unset.
using EnvironmentVariable = std::function<std::optional<std::string>(const char* name)>;
// The user's languages in the order they prefer them: the entries of LANGUAGE (a colon list),
// then the locale of the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, as the
// C library picks the messages' locale.
[[nodiscard]] std::vector<std::string> preferredLanguages(const EnvironmentVariable& variable);
// The same from this process's environment.
[[nodiscard]] std::vector<std::string> systemPreferredLanguages();

// A JSON string holding the raw value; any other text fails the read.
void to_json(nlohmann::json& json, DictationLanguage language);
void from_json(const nlohmann::json& json, DictationLanguage& language);

// Why a dictation could not start or go on. The cases carry no words: the dictation interface
// words them.
enum class DictationError : std::uint8_t {
    microphoneDenied,
    microphoneUnavailable,
    modelUnsupported,
    modelNotInstalled,
    modelDownloadFailed,
    recognitionFailed,
    audioFileUnreadable,
};

// Whether the speech model for a language is on this computer.
enum class DictationModelState : std::uint8_t {
    installed,
    needsDownload,  // the language is supported and its model can be installed
    unsupported,    // no model exists for it here
};

// The user's permission to record.
enum class MicrophoneStatus : std::uint8_t { granted, denied, undetermined };

// One result of the recogniser, carrying only its own result's text, never a running total.
struct RecognitionUpdate {
    enum class Kind : std::uint8_t {
        volatile_,  // the utterance in progress; the next volatile update replaces it
        final,      // text that will not change
    };

    Kind kind = Kind::volatile_;
    std::string text{};

    [[nodiscard]] static RecognitionUpdate makeVolatile(std::string text) { return {Kind::volatile_, std::move(text)}; }
    [[nodiscard]] static RecognitionUpdate makeFinal(std::string text) { return {Kind::final, std::move(text)}; }

    bool operator==(const RecognitionUpdate&) const = default;
};

// What has been heard so far.
struct DictationTranscript {
    std::string final{};      // the settled words, single spaces between them
    std::string volatile_{};  // the words of the utterance still being recognised; empty when none

    // Both parts joined by one space; either alone when the other is empty.
    [[nodiscard]] std::string text() const;
    // The text is empty or only whitespace.
    [[nodiscard]] bool isBlank() const;

    // Folds one update in, its text's words joined by single spaces: a final one is appended to
    // `final` and empties `volatile_`, a volatile one replaces `volatile_`.
    void apply(const RecognitionUpdate& update);
    // At a normal end: the volatile words appended to `final`, so the words the user saw last
    // survive even when the recogniser never confirmed them.
    [[nodiscard]] DictationTranscript settled() const;
    // At a failure: `final` alone, the unconfirmed words dropped.
    [[nodiscard]] DictationTranscript confirmed() const;

    bool operator==(const DictationTranscript&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::DictationLanguage> : velmo::RawValueHash<velmo::DictationLanguage> {};
