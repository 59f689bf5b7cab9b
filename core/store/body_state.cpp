#include "core/store/body_state.hpp"

#include "platform/enums/raw_text_json.hpp"

namespace velmo {

void to_json(nlohmann::json& json, BodyState state) { writeRawText(json, state); }

void from_json(const nlohmann::json& json, BodyState& state) { state = readRawText<BodyState>(json, "BodyState"); }

}  // namespace velmo
