#include "core/store/label_type.hpp"

#include "platform/enums/raw_text_json.hpp"

namespace velmo {

void to_json(nlohmann::json& json, LabelType type) { writeRawText(json, type); }

void from_json(const nlohmann::json& json, LabelType& type) { type = readRawText<LabelType>(json, "LabelType"); }

}  // namespace velmo
