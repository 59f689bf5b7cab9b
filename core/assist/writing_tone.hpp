#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// The tone a writing note asks for, kept and exchanged as its raw text; allCases<WritingTone>()
// lists every tone. `mine` asks for the user's own tone as learned from their sent mail.
enum class WritingTone : std::uint8_t { neutral, warm, formal, brief, direct, mine };

template <>
struct RawNames<WritingTone> {
    static constexpr std::pair<WritingTone, std::string_view> table[] = {
        {WritingTone::neutral, "neutral"}, {WritingTone::warm, "warm"},     {WritingTone::formal, "formal"},
        {WritingTone::brief, "brief"},     {WritingTone::direct, "direct"}, {WritingTone::mine, "mine"},
    };
};

// The tones offered for every level, in this order: all but `mine`, which the editor offers only
// where a learned tone exists or the level already asks for it.
inline constexpr std::array writingTonePresets{WritingTone::neutral, WritingTone::warm, WritingTone::formal,
                                               WritingTone::brief, WritingTone::direct};

// "Neutral", "Warm", "Formal", "Brief", "Direct", "My tone".
[[nodiscard]] std::string_view title(WritingTone tone) noexcept;

// A JSON string holding the raw value; any other text fails the read.
void to_json(nlohmann::json& json, WritingTone tone);
void from_json(const nlohmann::json& json, WritingTone& tone);

}  // namespace velmo

template <>
struct std::hash<velmo::WritingTone> : velmo::RawValueHash<velmo::WritingTone> {};
