/*
 * Builds the dictation texts from their arguments alone, with no state kept between calls, so the
 * order of calls doesn't matter. message() passes two of its errors on to unavailable() and
 * needsDownload(), which keeps one wording for each of those situations. wordCount() walks the
 * bytes of UTF-8 text and asks whitespaceAt() at each step how many bytes of whitespace begin
 * there. dictated() only words a count it is given.
 */
#include "ui/writinghelp/dictation_wording.hpp"

#include <cmath>

namespace velmo {
namespace {

std::string nameOf(DictationLanguage language) { return std::string(displayName(language)); }

// The whitespace of ASCII and the line breaks and spaces of Unicode that dictation and typing
// put between words.
std::size_t whitespaceAt(std::string_view text, std::size_t at) {
    // char may be signed, and then a byte such as 0xE2 would be negative and fail the comparisons
    // below.
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == ' ' || (byte >= '\t' && byte <= '\r')) return 1;
    const std::string_view rest = text.substr(at);
    // These take two or three bytes in UTF-8, so the length is returned for the caller to step
    // over the whole character.
    for (const std::string_view space : {"\u00a0", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000", "\u0085"}) {
        if (rest.starts_with(space)) return space.size();
    }
    if (rest.size() >= 3 && byte == 0xE2 && static_cast<unsigned char>(rest[1]) == 0x80) {
        const auto last = static_cast<unsigned char>(rest[2]);
        // The size check above makes rest[2] readable even when the text ends in a cut-off
        // character.
        if (last >= 0x80 && last <= 0x8A) return 3;  // U+2000 to U+200A
    }
    if (rest.starts_with("\u1680")) return 3;
    return 0;
}

}  // namespace

std::string DictationWording::needsDownload(DictationLanguage language) {
    return nameOf(language) + " dictation needs its speech model installed on this computer once.";
}

std::string DictationWording::unavailable(DictationLanguage language) {
    return "Dictation in " + nameOf(language) + " isn’t available on this computer.";
}

std::string DictationWording::downloading(DictationLanguage language, double progress) {
    // The fraction is scaled before rounding: 0.456 becomes 45.6 and then 46, while 0.125 becomes
    // 12.5 and then 13.
    const auto percent = static_cast<long long>(std::round(progress * 100));  // halves away from zero
    return "Installing " + nameOf(language) + " for dictation, " + std::to_string(percent) + " %";
}

std::string DictationWording::dictated(int words) {
    if (words == 1) return "Dictated one word";
    return "Dictated " + std::to_string(words) + " words";
}

int DictationWording::wordCount(std::string_view text) {
    int words = 0;
    bool inWord = false;
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t space = whitespaceAt(text, at)) {
            inWord = false;
            at += space;
            continue;
        }
        // A word counts at its first byte, so trailing whitespace adds nothing and a run of spaces
        // separates only once.
        if (!inWord) ++words;
        inWord = true;
        // Stepping one byte is enough inside a multi-byte character, because its continuation
        // bytes never look like the start of a whitespace character.
        ++at;
    }
    return words;
}

std::string DictationWording::modelStateLabel(std::optional<DictationModelState> state) {
    if (!state) return "Checking";
    switch (*state) {
        case DictationModelState::installed:
            return "On this computer";
        case DictationModelState::needsDownload:
            return "Installs once, when you first dictate";
        case DictationModelState::unsupported:
            return "Not available on this computer";
    }
    // Reached only by a value outside the cases above; it reads like a state not known yet.
    return "Checking";
}

std::string DictationWording::message(DictationError error, DictationLanguage language) {
    switch (error) {
        case DictationError::microphoneDenied:
            return microphoneDenied;
        case DictationError::microphoneUnavailable:
            return "No microphone is available.";
        case DictationError::modelUnsupported:
            return unavailable(language);
        case DictationError::modelNotInstalled:
            return needsDownload(language);
        case DictationError::modelDownloadFailed:
            return "Couldn’t install " + nameOf(language) + ". Try again in a moment.";
        case DictationError::recognitionFailed:
            return "Dictation stopped. The words so far are kept.";
        case DictationError::audioFileUnreadable:
            return "Couldn’t read the audio.";
    }
    // A value without a case gets the same text as recognitionFailed, so the user still sees a
    // sentence.
    return "Dictation stopped. The words so far are kept.";
}

}  // namespace velmo
