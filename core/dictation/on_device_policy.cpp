/*
 * Settles which of the two supported languages a text is in, names that language for the model's
 * instructions, and reports the model as unavailable.
 */
#include "core/dictation/on_device_policy.hpp"

#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/language_guess.hpp"

namespace velmo {

std::string_view instructionName(OnDeviceLanguage language) noexcept {
    return language == OnDeviceLanguage::german ? "German" : "English";
}

namespace OnDevicePolicy {

std::optional<OnDeviceLanguage> language(std::string_view text) {
    // graphemePrefixLength gives a byte count, so substr cuts between characters, never inside
    // one.
    const auto guess = mostLikelyLanguage(text.substr(0, graphemePrefixLength(text, languageSampleLength)));
    if (!guess || guess->confidence < languageConfidence) return std::nullopt;
    // A confident guess of "fr" has no entry in RawNames and so ends as none too.
    return fromRaw<OnDeviceLanguage>(guess->code);
}

OnDeviceAvailability availability() noexcept {
    return OnDeviceAvailability::unavailable(OnDeviceAvailability::Reason::deviceNotEligible);
}

}  // namespace OnDevicePolicy
}  // namespace velmo
