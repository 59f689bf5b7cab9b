#include "core/store/space_rule_kind.hpp"

#include "platform/enums/raw_text_json.hpp"

namespace velmo {

void to_json(nlohmann::json& json, SpaceRuleKind kind) { writeRawText(json, kind); }

void from_json(const nlohmann::json& json, SpaceRuleKind& kind) { kind = readRawText<SpaceRuleKind>(json, "SpaceRuleKind"); }

}  // namespace velmo
