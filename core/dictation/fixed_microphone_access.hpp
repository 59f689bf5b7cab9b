#pragma once
#include <mutex>

#include "core/dictation/microphone_access.hpp"

namespace velmo {

// A permission fixed in advance, with the answer the user would give when asked; it counts the
// requests.
class FixedMicrophoneAccess final : public MicrophoneAccess {
public:
    FixedMicrophoneAccess(MicrophoneStatus state, bool answer);

    [[nodiscard]] MicrophoneStatus status() override;
    // An undetermined permission becomes granted or denied by the answer and stays so; one already
    // decided is not changed by asking.
    asio::awaitable<bool> requestAccess() override;

    [[nodiscard]] bool answer() const noexcept { return answer_; }
    [[nodiscard]] int requests() const;

private:
    const bool answer_;
    mutable std::mutex stateMutex_;
    MicrophoneStatus state_;
    mutable std::mutex requestsMutex_;
    int requests_ = 0;
};

}  // namespace velmo
