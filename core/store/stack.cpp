#include "core/store/stack.hpp"

#include "platform/enums/raw_text_json.hpp"

namespace velmo {

void to_json(nlohmann::json& json, Stack stack) { writeRawText(json, stack); }

void from_json(const nlohmann::json& json, Stack& stack) { stack = readRawText<Stack>(json, "Stack"); }

}  // namespace velmo
