#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "core/dictation/on_device_availability.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

// The languages the on-device model is used for; mail in any other language is not given to it.
enum class OnDeviceLanguage : std::uint8_t { english, german };

template <>
struct RawNames<OnDeviceLanguage> {
    static constexpr std::pair<OnDeviceLanguage, std::string_view> table[] = {
        {OnDeviceLanguage::english, "en"},
        {OnDeviceLanguage::german, "de"},
    };
};

// "English", "German": the name the summary instructions ask for.
[[nodiscard]] std::string_view instructionName(OnDeviceLanguage language) noexcept;

// Limits are counted in characters (grapheme clusters).
namespace OnDevicePolicy {

inline constexpr std::size_t shortMailLength = 140;     // at most this long: no summary
inline constexpr std::size_t mailTextLimit = 6000;      // the model sees no more of a mail
inline constexpr std::size_t summaryLengthLimit = 240;  // a longer cleaned summary is dropped
inline constexpr std::size_t languageSampleLength = 2000;
inline constexpr double languageConfidence = 0.5;

// The language of a text from its first 2,000 characters: English or German when the detector
// places it there with a confidence of at least 0.5, else none.
[[nodiscard]] std::optional<OnDeviceLanguage> language(std::string_view text);

// Whether the on-device model can be used now. This computer packages none, and nothing may be
// downloaded, so it is never available; the check is still made on each call, as callers expect.
[[nodiscard]] OnDeviceAvailability availability() noexcept;

}  // namespace OnDevicePolicy
}  // namespace velmo

template <>
struct std::hash<velmo::OnDeviceLanguage> : velmo::RawValueHash<velmo::OnDeviceLanguage> {};
