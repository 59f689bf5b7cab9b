#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "ui/onboarding/onboarding_storage.hpp"

namespace velmo {

class UserDefaults;

// The state as a JSON object in user defaults under one key. Nothing is cached: every load reads
// the defaults again.
class DefaultsOnboardingStorage final : public OnboardingStorage {
public:
    static constexpr std::string_view standardKey = "onboarding.state";

    // Defaults of their own (a suite a launch option names); without any (null), the standard ones.
    explicit DefaultsOnboardingStorage(std::shared_ptr<UserDefaults> defaults, std::string key = std::string(standardKey));

    // A missing value, or any JSON value that is no object, is none, and so is an object that
    // does not read as a state; what is stored stays until the next save or clear.
    [[nodiscard]] std::optional<OnboardingState> load() noexcept override;
    // A state that cannot be written as JSON text (a name that is not UTF-8) is not saved: the
    // stored state stays, and one line is logged.
    void save(const OnboardingState& state) noexcept override;
    void clear() noexcept override;

    [[nodiscard]] const std::string& key() const noexcept { return key_; }

private:
    std::shared_ptr<UserDefaults> defaults_;
    std::string key_;
};

}  // namespace velmo
