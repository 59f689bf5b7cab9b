#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/assist/assist_usage.hpp"

namespace velmo {

// What is known of one answer besides its text.
struct AssistResponseInfo {
    AssistUsage usage{};
    std::optional<std::string> model{};      // the model the answer stream named
    std::optional<std::string> requestID{};  // the provider's id of the request
    // How many messages of the thread handed to the writing help had no text or only white space.
    std::int64_t messagesWithoutText = 0;

    bool operator==(const AssistResponseInfo&) const = default;
};

}  // namespace velmo
