#include "core/dictation/consent_microphone_access.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

#include "platform/defaults/user_defaults.hpp"

namespace velmo {

ConsentMicrophoneAccess::ConsentMicrophoneAccess(std::shared_ptr<UserDefaults> defaults, Ask ask)
    : defaults_(std::move(defaults)), ask_(std::move(ask)) {}

MicrophoneStatus ConsentMicrophoneAccess::status() {
    const auto stored = defaults_->value(std::string(kDefaultsKey));
    if (!stored || !stored->is_boolean()) return MicrophoneStatus::undetermined;
    return stored->get<bool>() ? MicrophoneStatus::granted : MicrophoneStatus::denied;
}

asio::awaitable<bool> ConsentMicrophoneAccess::requestAccess() {
    const auto permit = co_await asking_.acquire();
    switch (status()) {
        case MicrophoneStatus::granted: co_return true;
        case MicrophoneStatus::denied: co_return false;
        case MicrophoneStatus::undetermined: break;
    }
    if (!ask_) co_return false;
    const bool allowed = co_await ask_();
    defaults_->setValue(std::string(kDefaultsKey), allowed);
    co_return allowed;
}

}  // namespace velmo
