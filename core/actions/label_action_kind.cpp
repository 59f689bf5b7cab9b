/*
 * Writes a label action kind to JSON as its raw text and reads it back.
 */
#include "core/actions/label_action_kind.hpp"

#include "platform/enums/raw_text_json.hpp"

namespace velmo {

void to_json(nlohmann::json& json, LabelActionKind kind) { writeRawText(json, kind); }

void from_json(const nlohmann::json& json, LabelActionKind& kind) {
    kind = readRawText<LabelActionKind>(json, "LabelActionKind");
}

}  // namespace velmo
