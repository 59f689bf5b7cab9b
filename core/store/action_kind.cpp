#include "core/store/action_kind.hpp"

#include "platform/enums/raw_text_json.hpp"

namespace velmo {

void to_json(nlohmann::json& json, ActionKind kind) { writeRawText(json, kind); }

void from_json(const nlohmann::json& json, ActionKind& kind) { kind = readRawText<ActionKind>(json, "ActionKind"); }

}  // namespace velmo
