#pragma once
#include <asio/awaitable.hpp>

#include "core/dictation/dictation_values.hpp"

namespace velmo {

// The user's permission to record.
class MicrophoneAccess {
public:
    virtual ~MicrophoneAccess() = default;

    // The permission as it stands, without asking.
    [[nodiscard]] virtual MicrophoneStatus status() = 0;
    // Asks the user where they were never asked; whether recording is allowed.
    virtual asio::awaitable<bool> requestAccess() = 0;
};

}  // namespace velmo
