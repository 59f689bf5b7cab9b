/*
 * Answers permission questions from a preset state and answer, with the state and the request
 * count each under its own mutex.
 */
#include "core/dictation/fixed_microphone_access.hpp"

namespace velmo {

FixedMicrophoneAccess::FixedMicrophoneAccess(MicrophoneStatus state, bool answer) : answer_(answer), state_(state) {}

MicrophoneStatus FixedMicrophoneAccess::status() {
    std::lock_guard lock(stateMutex_);
    return state_;
}

asio::awaitable<bool> FixedMicrophoneAccess::requestAccess() {
    {
        std::lock_guard lock(requestsMutex_);
        ++requests_;
    }
    // The count's lock is already released, so the two mutexes are not held together, and no
    // co_await follows while this one is held.
    std::lock_guard lock(stateMutex_);
    if (state_ == MicrophoneStatus::undetermined)
        state_ = answer_ ? MicrophoneStatus::granted : MicrophoneStatus::denied;
    co_return state_ == MicrophoneStatus::granted;
}

int FixedMicrophoneAccess::requests() const {
    std::lock_guard lock(requestsMutex_);
    return requests_;
}

}  // namespace velmo
