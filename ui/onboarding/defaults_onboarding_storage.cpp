#include "ui/onboarding/defaults_onboarding_storage.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "platform/defaults/user_defaults.hpp"
#include "platform/log/logger.hpp"

namespace velmo {
namespace {

const Logger& onboardingStorageLogger() {
    static const Logger logger("velmo", "onboarding");
    return logger;
}

}  // namespace

DefaultsOnboardingStorage::DefaultsOnboardingStorage(std::shared_ptr<UserDefaults> defaults, std::string key)
    : defaults_(defaults ? std::move(defaults) : DefaultsFile::standard()), key_(std::move(key)) {}

std::optional<OnboardingState> DefaultsOnboardingStorage::load() noexcept {
    const std::optional<nlohmann::json> stored = defaults_->value(key_);
    if (!stored || !stored->is_object()) return std::nullopt;
    return OnboardingState::fromObject(*stored);
}

void DefaultsOnboardingStorage::save(const OnboardingState& state) noexcept {
    std::optional<nlohmann::json> encoded = state.encodedObject();
    // Storing nothing in its place would lose the run kept so far; the earlier state is the
    // closer one to what the user did.
    if (!encoded) {
        onboardingStorageLogger().error("The onboarding state could not be encoded; %{public}s keeps the state saved before",
                                        key_);
        return;
    }
    defaults_->setValue(key_, *encoded);
}

void DefaultsOnboardingStorage::clear() noexcept { defaults_->removeValue(key_); }

}  // namespace velmo
