#include "core/store/draft_kind.hpp"

#include "platform/enums/raw_text_json.hpp"

namespace velmo {

void to_json(nlohmann::json& json, DraftKind kind) { writeRawText(json, kind); }

void from_json(const nlohmann::json& json, DraftKind& kind) { kind = readRawText<DraftKind>(json, "DraftKind"); }

}  // namespace velmo
