#include "core/store/action_state.hpp"

#include "platform/enums/raw_text_json.hpp"

namespace velmo {

void to_json(nlohmann::json& json, ActionState state) { writeRawText(json, state); }

void from_json(const nlohmann::json& json, ActionState& state) { state = readRawText<ActionState>(json, "ActionState"); }

}  // namespace velmo
