/*
 * Turns locale identifiers and environment variables into a dictation language, and folds
 * recogniser updates into a transcript. Language choice runs from preferredLanguages, which
 * gathers identifiers in order, to dictationLanguage, which takes the first whose code matches a
 * raw value. Transcript text passes through normalizedWords before it is joined, which keeps
 * single spaces between words.
 */
#include "core/dictation/dictation_values.hpp"

#include <cstdlib>

#include "platform/enums/raw_text_json.hpp"
#include "platform/text/text_split.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// The language code of an identifier: what stands before its region, script, encoding or variant.
std::string languageCode(std::string_view identifier) {
    // Without a separator find_first_of gives npos and substr keeps the whole identifier.
    // "de_AT.UTF-8" and "DE" both become "de".
    return lowercased(identifier.substr(0, identifier.find_first_of("-_.@")));
}

// The words of a text, split at every run of whitespace, joined by single spaces.
std::string normalizedWords(std::string_view text) {
    std::string words;
    for (const auto word : whitespaceSeparatedWords(text)) {
        // The space goes in before each word but the first, so blank text gives an empty string
        // and no result ends in a space.
        if (!words.empty()) words += ' ';
        words += word;
    }
    return words;
}

// Two texts joined by one space, either alone when the other is empty.
std::string joinedWithSpace(const std::string& first, const std::string& second) {
    if (first.empty()) return second;
    if (second.empty()) return first;
    return first + " " + second;
}

}  // namespace

std::string_view localeIdentifier(DictationLanguage language) noexcept {
    // Whatever is not German is taken as English, here and in the two functions below; a further
    // language needs its own branch in all three.
    return language == DictationLanguage::german ? "de_DE" : "en_US";
}

std::string_view displayName(DictationLanguage language) noexcept {
    return language == DictationLanguage::german ? "German" : "English";
}

std::string_view shortName(DictationLanguage language) noexcept {
    return language == DictationLanguage::german ? "DE" : "EN";
}

DictationLanguage dictationLanguage(const std::vector<std::string>& preferredLanguages) {
    for (const auto& identifier : preferredLanguages) {
        // The code must equal a raw value as a whole, so "deu" is passed over. The lower-casing
        // matters because fromRaw does not accept "EN".
        if (auto language = fromRaw<DictationLanguage>(languageCode(identifier))) return *language;
    }
    return DictationLanguage::english;
}

std::vector<std::string> preferredLanguages(const EnvironmentVariable& variable) {
    std::vector<std::string> languages;
    if (const auto list = variable("LANGUAGE")) {
        for (const auto entry : splitText(*list, ':')) {
            if (!entry.empty()) languages.emplace_back(entry);
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto locale = variable(name); locale && !locale->empty()) {
            languages.push_back(std::move(*locale));
            // Only the first locale that is set and not empty counts; the later names are not
            // looked at.
            break;
        }
    }
    return languages;
}

std::vector<std::string> systemPreferredLanguages() {
    return preferredLanguages([](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        // A std::string must not be built from a null pointer, so an unset variable is told apart
        // here from an empty one.
        if (!value) return std::nullopt;
        return std::string(value);
    });
}

void to_json(nlohmann::json& json, DictationLanguage language) { writeRawText(json, language); }

void from_json(const nlohmann::json& json, DictationLanguage& language) {
    language = readRawText<DictationLanguage>(json, "DictationLanguage");
}

std::string DictationTranscript::text() const { return joinedWithSpace(final, volatile_); }

void DictationTranscript::apply(const RecognitionUpdate& update) {
    if (update.kind == RecognitionUpdate::Kind::final) {
        // A blank final normalises to an empty string, which leaves `final` as it was, yet the
        // volatile words are still cleared.
        final = joinedWithSpace(final, normalizedWords(update.text));
        volatile_.clear();
    } else {
        volatile_ = normalizedWords(update.text);
    }
}

DictationTranscript DictationTranscript::settled() const {
    // The fields are public and can be filled without apply, so the volatile words are normalised
    // again here.
    return {joinedWithSpace(final, normalizedWords(volatile_)), ""};
}

DictationTranscript DictationTranscript::confirmed() const { return {final, ""}; }

bool DictationTranscript::isBlank() const { return trimWhitespaceAndNewlines(text()).empty(); }

}  // namespace velmo
