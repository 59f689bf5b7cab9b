#include "core/store/sync_state.hpp"

#include "platform/enums/raw_text_json.hpp"

namespace velmo {

void to_json(nlohmann::json& json, SyncState state) { writeRawText(json, state); }

void from_json(const nlohmann::json& json, SyncState& state) { state = readRawText<SyncState>(json, "SyncState"); }

}  // namespace velmo
