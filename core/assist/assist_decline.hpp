#pragma once
#include <optional>
#include <string>

namespace velmo {

// Why the model refused to answer, as the provider's stop details gave it.
struct AssistDecline {
    std::optional<std::string> category{};
    std::optional<std::string> explanation{};

    bool operator==(const AssistDecline&) const = default;
};

}  // namespace velmo
