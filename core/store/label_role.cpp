#include "core/store/label_role.hpp"

#include "platform/enums/raw_text_json.hpp"

namespace velmo {

void to_json(nlohmann::json& json, LabelRole role) { writeRawText(json, role); }

void from_json(const nlohmann::json& json, LabelRole& role) { role = readRawText<LabelRole>(json, "LabelRole"); }

}  // namespace velmo
