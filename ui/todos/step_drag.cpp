#include "ui/todos/step_drag.hpp"

#include <nlohmann/json.hpp>

namespace velmo {

std::string StepDrag::encode() const { return nlohmann::json{{"id", id}}.dump(); }

std::optional<StepDrag> StepDrag::decode(std::string_view bytes) noexcept {
    if (bytes.size() > kMaximumBytes) return std::nullopt;
    // The bound above also bounds the nesting the parser meets; without exceptions a malformed
    // payload comes back discarded.
    const nlohmann::json value = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!value.is_object() || value.size() != 1) return std::nullopt;
    const auto member = value.find("id");
    if (member == value.end() || !member->is_string()) return std::nullopt;
    return StepDrag{member->get<std::string>()};
}

}  // namespace velmo
