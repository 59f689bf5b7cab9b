#pragma once
// The user's permission to record, kept as our own stored answer: the desktop has no recording
// permission of its own to ask. The user is asked once, through the function the application
// gives (its prompt); the answer is stored under "dictation.microphone" and read from then on.
#include <asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <string_view>

#include "core/dictation/microphone_access.hpp"
#include "platform/async/async_semaphore.hpp"

namespace velmo {

class UserDefaults;

class ConsentMicrophoneAccess final : public MicrophoneAccess {
public:
    // Shows the prompt and gives whether the user allowed recording.
    using Ask = std::function<asio::awaitable<bool>()>;

    static constexpr std::string_view kDefaultsKey = "dictation.microphone";

    // Without an `ask` the user cannot be asked: a request answers false and stores nothing.
    ConsentMicrophoneAccess(std::shared_ptr<UserDefaults> defaults, Ask ask);

    // The stored answer: granted or denied; undetermined while none is stored (or the stored value
    // is not a yes or no).
    [[nodiscard]] MicrophoneStatus status() override;
    // The stored answer, or the user's when none is stored, which is then stored. Requests at the
    // same time share one prompt: each one after the first reads the answer it stored.
    asio::awaitable<bool> requestAccess() override;

private:
    std::shared_ptr<UserDefaults> defaults_;
    Ask ask_;
    AsyncSemaphore asking_{1};
};

}  // namespace velmo
