/*
 * Gives each tone its display title and passes JSON reading and writing to the shared raw-text
 * helpers.
 */
#include "core/assist/writing_tone.hpp"

#include "platform/enums/raw_text_json.hpp"

namespace velmo {

std::string_view title(WritingTone tone) noexcept {
    switch (tone) {
        case WritingTone::neutral: return "Neutral";
        case WritingTone::warm: return "Warm";
        case WritingTone::formal: return "Formal";
        case WritingTone::brief: return "Brief";
        case WritingTone::direct: return "Direct";
        case WritingTone::mine: return "My tone";
    }
    // Reached only by a value outside the enumerators, such as a cast integer, which gets an empty
    // title.
    return {};
}

void to_json(nlohmann::json& json, WritingTone tone) { writeRawText(json, tone); }

void from_json(const nlohmann::json& json, WritingTone& tone) { tone = readRawText<WritingTone>(json, "WritingTone"); }

}  // namespace velmo
