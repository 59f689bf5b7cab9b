#pragma once
#include <optional>
#include <string>

namespace velmo {

// The "error" object of the provider's and the relay's error answers and of a stream's "error"
// event: the error's type ("overloaded_error", "relay_busy", ...) and its message, each optional.
struct APIErrorBody {
    std::optional<std::string> type{};
    std::optional<std::string> message{};

    bool operator==(const APIErrorBody&) const = default;
};

}  // namespace velmo
